/*
 * Checks, in each of three languages, that the help window and the Your Bests window carry that
 * language's title and that no text in either is clipped once the window is on screen with the
 * game fonts. Each case installs its language before building the window, so the window takes its
 * texts from that language.
 */
#include "GameTestSupport.h"

#include "Clipping.h"
#include "Language.h"
#include "game/BestsWindow.h"
#include "game/HelpWindow.h"

#include <QTest>

namespace {

// Texts only the installed language shows, one per window.
struct TLanguageCase {
    const char* language;
    QString help;
    QString bests;
};

const TLanguageCase languages[] = {
    {"en", "Morvask Help", "Your Bests"},
    {"de", "Morvask-Hilfe", "Ihre Bestwerte"},
    {"en_XA", "[Ṁöŕṽàšķ Ĥéļþ ŵẋ]", "[Ýöûŕ Ɓéšţš ŵ]"},
};

void ExpectNothingClipped(QWidget& window)
{
    // The window has to be shown and exposed before the search, so the sizes measured are those of
    // the laid-out window and not of a hidden one.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ExpectTheFontDpiAsked(window);
    const std::vector<TClippedText> clipped = FindClippedText(window);
    EXPECT_TRUE(clipped.empty()) << Describe(clipped).toStdString();
}

} // namespace

TEST(GameWindowText, NothingIsClippedInTheHelpInAnyLanguage)
{
    UseGameFonts();
    for (const TLanguageCase& c : languages) {
        SCOPED_TRACE(c.language);
        // Made before the window in each pass and dropped at the end of it, so each window is
        // built while only this case's language is installed.
        TLanguage language(c.language);
        THelpWindow help(nullptr);
        EXPECT_EQ(help.windowTitle(), c.help);
        ExpectNothingClipped(help);
    }
}

// Run again at a font DPI of 144 (see CMakeLists.txt).
TEST(GameWindowText, NothingIsClippedInYourBestsInAnyLanguage)
{
    UseGameFonts();
    for (const TLanguageCase& c : languages) {
        SCOPED_TRACE(c.language);
        TLanguage language(c.language);
        TBestsWindow bests(nullptr);
        EXPECT_EQ(bests.windowTitle(), c.bests);
        ExpectNothingClipped(bests);
    }
}
