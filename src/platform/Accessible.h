#pragma once
// Roles for the controls that paint themselves: without one a screen reader
// is told of an unnamed "filler" and cannot say what the control shows.

#include <QAccessible>

class QWidget;

// Gives the widget the role, and the name under which a screen reader
// announces it.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role, const QString& name);

// Offers a screen reader only the children of the widget a player can see:
// none that is hidden, and none kept from readers by HideFromReaders. The
// widget itself is announced with the role given.
void OfferShownChildrenOnly(QWidget& widget, QAccessible::Role role);

// Keeps a helper that is never seen (a caption under a button, a control
// parked off the window) from a screen reader; its parent must offer its
// shown children only.
void HideFromReaders(QWidget& widget);
