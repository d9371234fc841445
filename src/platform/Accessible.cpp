/*
 * Marks widgets with dynamic properties and installs, once, a Qt accessibility factory that reads
 * them back when Qt asks for a widget's interface. A widget carrying the shown-children property
 * gets an interface that lists only its visible, unflagged direct children; one with only the role
 * property gets a plain widget interface with that role.
 */
#include "platform/Accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char roleProperty[] = "morvaskAccessibleRole";
constexpr char shownOnlyProperty[] = "morvaskShownChildrenOnly";
constexpr char hiddenProperty[] = "morvaskHiddenFromReaders";

class TShownChildrenAccessible final : public QAccessibleWidget {
public:
    TShownChildrenAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is rebuilt on every call, so child, childCount and indexOfChild agree only
        // while the children and their visibility stay unchanged between calls.
        const QList<QWidget*> shown = Shown();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType()) {
            return -1;
        }
        return static_cast<int>(Shown().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Shown() const
    {
        QList<QWidget*> shown;
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && !child->isHidden() && !child->property(hiddenProperty).toBool()) {
                shown.push_back(child);
            }
        }
        return shown;
    }
};

QAccessibleInterface* RoleFactory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // The shown-children property wins when a widget has both; returning nullptr leaves the widget
    // to Qt's other factories and default interfaces.
    if (const QVariant shownOnly = widget->property(shownOnlyProperty); shownOnly.isValid()) {
        return new TShownChildrenAccessible(widget, static_cast<QAccessible::Role>(shownOnly.toInt()));
    }
    const QVariant role = widget->property(roleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

void InstallRoleFactory()
{
    // The static local runs its initializer once, so any number of calls registers the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void OfferShownChildrenOnly(QWidget& widget, QAccessible::Role role)
{
    InstallRoleFactory();
    widget.setProperty(shownOnlyProperty, static_cast<int>(role));
}

void HideFromReaders(QWidget& widget)
{
    // No factory is installed here; the flag only counts for a parent set up through
    // OfferShownChildrenOnly.
    widget.setProperty(hiddenProperty, true);
}

void SetAccessibleRole(QWidget& widget, QAccessible::Role role, const QString& name)
{
    InstallRoleFactory();
    widget.setProperty(roleProperty, static_cast<int>(role));
    widget.setAccessibleName(name);
}
