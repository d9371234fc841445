#pragma once
// The game's texts in the player's language, and the texts that follow the
// locale's way of writing numbers.

#include <QLocale>
#include <QString>
#include <QStringList>

class QApplication;

// Installs the game's translation for the first of the languages the user
// prefers that the game has, together with Qt's own for the standard buttons.
// English is the language the game is written in: a preference for any kind
// of English that comes before every language with a translation keeps the
// texts as they are. Calling it again replaces what an earlier call installed.
// Returns the language installed ("de", "en_XA"), empty for English.
QString InstallTranslators(QApplication& app, const QStringList& uiLanguages = QLocale().uiLanguages());

// A number of seconds with one decimal and its unit, written the locale's way:
// "16.7 s" in English, "16,7 s" in German.
QString SecondsText(double seconds, const QLocale& locale = QLocale());
