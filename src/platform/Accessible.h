#pragma once
// Roles for the controls that paint themselves: without one a screen reader
// is told of an unnamed "filler" and cannot say what the control shows.

#include <QAccessible>

class QWidget;

// Gives the widget the role, and the name under which a screen reader
// announces it.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role, const QString& name);
