/*
 * Draws the board by copying an off-screen surface, and turns Qt's mouse events into the three
 * callbacks the form sets, with positions rounded down to whole pixels. For screen readers it
 * keeps a list of board items, and each item gets an accessible id the first time it is asked for.
 * SetItems compares the new list with the old one index by index and sends events for items
 * removed, items added, and changed names, places and selection. Announce publishes text as a
 * description change, and the ids are unregistered when the widget goes.
 */
#include "game/PaintBox.h"

#include <QAccessibleInterface>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

namespace {

std::int32_t Whole(qreal v)
{
    // Floor rather than truncation, so a position of -0.5 just left of the box gives -1 and not 0.
    return static_cast<std::int32_t>(std::floor(v));
}

} // namespace

TPaintBox::TPaintBox(std::int32_t width, std::int32_t height, QWidget* parent)
    : QWidget(parent), surface(width, height)
{
    resize(width, height);
    // The surface covers every pixel, so nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The board owns the keyboard: a click or Tab gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
    // The surface starts filled with one solid colour until the board is drawn on it.
    surface.Canvas().Brush = TBrush{TBrushStyle::Solid, qRgb(192, 220, 192)};
    surface.Canvas().FillRect(0, 0, width, height);
    InstallBoardAccessibility();
}

TPaintBox::~TPaintBox()
{
    for (const QAccessible::Id id : childIds) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessible::Id TPaintBox::ChildId(int index, const std::function<QAccessibleInterface*()>& make)
{
    const auto at = static_cast<std::size_t>(index);
    // Zeros mark items not yet registered. An interface is made and registered only on the first
    // request for its index, and the same id is returned after that.
    while (childIds.size() <= at) {
        childIds.push_back(0);
    }
    if (childIds[at] == 0) {
        childIds[at] = QAccessible::registerAccessibleInterface(make());
    }
    return childIds[at];
}

void TPaintBox::SetItems(std::vector<TBoardItem> now)
{
    QAccessibleInterface* board = QAccessible::queryAccessibleInterface(this);
    // With no accessible interface for the box there is no one to tell, so the list is only
    // replaced.
    if (board == nullptr) {
        items = std::move(now);
        return;
    }
    const auto tell = [board](std::size_t index, QAccessible::Event type) {
        if (QAccessibleInterface* child = board->child(static_cast<int>(index))) {
            QAccessibleEvent event(child, type);
            QAccessible::updateAccessibility(&event);
        }
    };
    // Items that go are told while they still answer.
    for (std::size_t i = now.size(); i < items.size(); ++i) {
        tell(i, QAccessible::ObjectDestroyed);
    }
    // Items are matched by index, so a block that takes another index reads as a name and location
    // change, not as a new object.
    const std::vector<TBoardItem> before = std::exchange(items, std::move(now));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i >= before.size()) {
            tell(i, QAccessible::ObjectCreated);
            continue;
        }
        const TBoardItem& old = before[i];
        if (old.name != items[i].name) {
            tell(i, QAccessible::NameChanged);
        }
        if (old.rect != items[i].rect) {
            tell(i, QAccessible::LocationChanged);
        }
        if (old.selected != items[i].selected) {
            // Only the selected flag is marked; the event tells which state changed, not its new
            // value.
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent state(board->child(static_cast<int>(i)), changed);
            QAccessible::updateAccessibility(&state);
        }
    }
}

void TPaintBox::Announce(const QString& text)
{
    // Stored before the event goes out, so the new text is in place when it is sent.
    announcement = text;
    QAccessibleEvent told(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&told);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Source mode copies the surface's pixels as they are, with no blending over what was there
    // before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), surface.Image(), event->rect());
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    // With no callback set, the press is dropped.
    if (OnMouseDown) {
        OnMouseDown(event->button(), event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        OnMouseMove(event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        OnMouseUp(event->button(), event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}
