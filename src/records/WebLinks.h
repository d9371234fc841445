#pragma once
// Finding the user's browser and opening the records page in it.

#include <QString>

class QWidget;

// The browser registered for HTML documents (on this desktop the desktop
// entry that handles http addresses), or empty when none is known.
QString getDefaultBrowser();

// Opens the records page: in defaultBrowser when one is known and it starts,
// otherwise through the desktop's own handler for the address. When that fails
// too, a message box names the address.
void OpenRecordsPage(QWidget* parent, const QString& defaultBrowser);
