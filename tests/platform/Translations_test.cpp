/*
 * Checks that InstallTranslators picks the first preferred language with a translation and returns
 * its name. The installed translation must cover both the game's strings and Qt's own. SecondsText
 * is checked for locale-dependent number formatting.
 */
#include "platform/Translations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// English back after each case, whatever the case installed.
class Translations : public ::testing::Test {
protected:
    // Runs after every case, so a failed expectation cannot leave German or pseudo text in place
    // for the next test.
    ~Translations() override { InstallTranslators(*qApp, {QStringLiteral("en")}); }
};

} // namespace

TEST_F(Translations, TheFirstPreferredLanguageWithATranslationWinsAndEnglishStopsTheSearch)
{
    struct TCase {
        QStringList preferred;
        QString installed;
        QString cancel; // the game's own text
    };
    // Each case gives the preferences, the name expected back (empty when English or nothing is
    // installed) and the game's Cancel. fr is skipped for lack of a translation, English ends the
    // search before any later language, and an empty list installs nothing.
    const TCase cases[] = {
        {{"de-DE", "de-Latn-DE", "de"}, "de", "Abbrechen"},
        // Only the full name comes first: the language alone is tried too.
        {{"de-Latn-AT", "de-AT"}, "de", "Abbrechen"},
        {{"fr-FR", "fr", "de-CH"}, "de", "Abbrechen"},
        {{"en-GB", "en", "de-DE"}, "", "Cancel"},
        {{"en-Latn-US", "en-US", "en"}, "", "Cancel"},
        {{"en-XA", "en-Latn-US"}, "en_XA", QString::fromUtf8("[Çàñçéļŵ]")},
        {{"fr-FR", "fr"}, "", "Cancel"},
        {{}, "", "Cancel"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.preferred.join(' ').toStdString());
        EXPECT_EQ(InstallTranslators(*qApp, c.preferred), c.installed);
        EXPECT_EQ(QCoreApplication::translate("TConfigForm", "Cancel"), c.cancel);
    }
}

TEST_F(Translations, QtsOwnButtonsFollowAndALaterCallReplacesTheEarlier)
{
    const auto standardCancel = [] {
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        return buttons.button(QDialogButtonBox::Cancel)->text();
    };
    // Qt's own Cancel button must follow the chosen language, not only the game's texts.
    ASSERT_EQ(InstallTranslators(*qApp, {"de-DE"}), "de");
    EXPECT_EQ(standardCancel(), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("TRecordFile", "Disk full"), QString::fromUtf8("Datenträger voll"));
    // Installing English afterwards must undo German for Qt's strings and the game's alike.
    ASSERT_EQ(InstallTranslators(*qApp, {"en-US"}), "");
    EXPECT_EQ(standardCancel(), "Cancel");
    EXPECT_EQ(QCoreApplication::translate("TRecordFile", "Disk full"), "Disk full");
}

TEST(SecondsText, OneDecimalInTheLocalesWay)
{
    struct TCase {
        const char* locale;
        double seconds;
        const char* text;
    };
    // One decimal with the locale's decimal and group separators: 59.96 rounds up to 60.0 and 0.04
    // down to 0.0.
    const TCase cases[] = {
        {"en_US", 16.7, "16.7 s"},   {"de_DE", 16.7, "16,7 s"},     {"fr_FR", 16.7, "16,7 s"},
        {"en_US", 0.04, "0.0 s"},    {"en_US", 59.96, "60.0 s"},    {"de_DE", 1234.5, "1.234,5 s"},
        {"en_US", 1234.5, "1,234.5 s"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(SecondsText(c.seconds, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text));
    }
}
