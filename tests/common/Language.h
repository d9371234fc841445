#pragma once
// Windows seen in another language or at a larger font, for the tests that
// look for cut-off text.

#include "platform/Translations.h"

#include <QApplication>
#include <QFont>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

// Puts one of the game's translations in place ("de", "en_XA", "en") and
// English back at the end.
class TLanguage {
public:
    explicit TLanguage(const char* name)
        : installed(InstallTranslators(*qApp, {QString::fromLatin1(name)}))
    {
    }
    ~TLanguage() { InstallTranslators(*qApp, {QStringLiteral("en")}); }
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    QString installed;
};

// The fonts the game puts in place of the ones its windows ask for, which
// do not exist here.
inline void UseGameFonts()
{
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono", "Monospace"});
}

// The runs at a larger font DPI set MORVASK_TEST_FONT_DPI to the DPI their
// screen was given: a run that did not get it must not pass as one that did.
inline void ExpectTheFontDpiAsked(const QWidget& window)
{
    if (const char* asked = std::getenv("MORVASK_TEST_FONT_DPI")) {
        EXPECT_EQ(window.logicalDpiY(), std::atoi(asked));
    } else {
        EXPECT_EQ(window.logicalDpiY(), 96);
    }
}
