/*
 * Gives screen readers a view of the painted board. A factory makes a canvas interface for each
 * TPaintBox, and that interface exposes the box's Items() as children. A child holds only the box
 * and an index, and it rereads its item on every query. child(i) gets an id from the box's
 * ChildId, passing a callback that makes the child, and resolves that id through QAccessible. The
 * factory is installed once per process.
 */
#include "game/BoardAccessible.h"

#include "game/PaintBox.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace {

// A child of the board: no object of its own, it reads its item from the
// board each time it is asked, so that it never tells of a stale position.
class TBoardItemAccessible final : public QAccessibleInterface {
public:
    TBoardItemAccessible(TPaintBox* board, int at) : box(board), index(at) {}

    // QPointer turns null once the box is destroyed. The index check makes a child report invalid,
    // rather than read past the end, once the items list has shrunk.
    bool isValid() const override { return box != nullptr && index < static_cast<int>(box->Items().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box != nullptr ? box->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    // The child answers only with its Name, and with an empty text for any other kind or when it
    // is invalid.
    QString text(QAccessible::Text which) const override
    {
        return which == QAccessible::Name && isValid() ? Item().name : QString();
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect local = Item().rect;
        // Item rectangles are in board pixels. The top-left corner is mapped to screen coordinates
        // and the size is kept.
        return QRect(box->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? Item().role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // While the board widget is hidden, every child reports both invisible and offscreen.
        state.invisible = !box->isVisible();
        state.offscreen = state.invisible;
        // Only items with the Graphic role are marked selectable.
        state.selectable = Item().role == QAccessible::Graphic;
        state.selected = Item().selected;
        return state;
    }

private:
    const TBoardItem& Item() const { return box->Items()[static_cast<std::size_t>(index)]; }

    QPointer<TPaintBox> box;
    int index;
};

class TBoardAccessible final : public QAccessibleWidget {
public:
    // The board is presented with the Canvas role.
    explicit TBoardAccessible(TPaintBox* board) : QAccessibleWidget(board, QAccessible::Canvas), box(board) {}

    int childCount() const override { return static_cast<int>(box->Items().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // The callback makes the child only if the box asks for it; the interface itself comes
        // back from QAccessible by id.
        return QAccessible::accessibleInterface(box->ChildId(index, [this, index] {
            return new TBoardItemAccessible(box, index);
        }));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A linear search that compares pointers, so it finds a match only when child(i) returns
        // the same interface the caller holds.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Screen readers pass screen coordinates, and item rectangles are local to the box.
        const QPoint local = box->mapFromGlobal(QPoint(x, y));
        const auto& items = box->Items();
        // The cursor and the picked-up block lie over the blocks: last first.
        for (int i = childCount() - 1; i >= 0; --i) {
            const TBoardItem& item = items[static_cast<std::size_t>(i)];
            if (item.rect.contains(local)) {
                return child(i);
            }
        }
        return nullptr;
    }
    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Description) {
            // The Description carries the box's announcement; every other text comes from the
            // widget's default.
            return box->Announcement();
        }
        return QAccessibleWidget::text(which);
    }

private:
    TPaintBox* box;
};

QAccessibleInterface* BoardFactory(const QString& className, QObject* object)
{
    // Non-widgets are turned away before the static_cast below.
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("TPaintBox")) {
        return new TBoardAccessible(static_cast<TPaintBox*>(object));
    }
    return nullptr;
}

} // namespace

void InstallBoardAccessibility()
{
    // A function-local static is initialised once, even with concurrent callers, so repeated calls
    // never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(BoardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
