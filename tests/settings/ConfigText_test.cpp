/*
 * Checks the Config dialog's texts in each language: nothing clipped in any of them, every visible
 * text reached by the pseudo-translation, and a screen-reader name on each control.
 */
#include "settings/Config.h"

#include "settings/RadioGroup.h"

#include "Clipping.h"
#include "Language.h"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

struct TLanguageCase {
    const char* language;
    // Texts only the installed language shows.
    QString title;
    QString cancel;
};

// en_XA is the pseudo-translation; its bracketed texts make any text it misses stand out.
const TLanguageCase languages[] = {
    {"en", "Config", "Cancel"},
    {"de", "Einstellungen", "Abbrechen"},
    {"en_XA", "[Çöñƒîĝŵ]", "[Çàñçéļŵ]"},
};

} // namespace

// Run again at a font DPI of 144 (see CMakeLists.txt).
TEST(ConfigFormText, NothingIsClippedInAnyLanguage)
{
    UseGameFonts();
    for (const TLanguageCase& c : languages) {
        SCOPED_TRACE(c.language);
        // A new form is built per language after the language is set, so its texts come from that
        // language.
        TLanguage language(c.language);
        TOptions options;
        TConfigForm form(nullptr, options);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ExpectTheFontDpiAsked(form);
        EXPECT_EQ(form.windowTitle(), c.title);
        EXPECT_EQ(form.btCancel->text(), c.cancel);
        const std::vector<TClippedText> clipped = FindClippedText(form);
        EXPECT_TRUE(clipped.empty()) << Describe(clipped).toStdString();
    }
}

TEST(ConfigFormText, ThePseudoTranslationReachesEveryText)
{
    TLanguage language("en_XA");
    // Asserting the installed language first gives a clear failure if it fell back, rather than
    // every bracket check failing.
    ASSERT_EQ(language.installed, "en_XA");
    TOptions options;
    TConfigForm form(nullptr, options);
    form.show();
    const QStringList texts = VisibleTexts(form);
    // Title, two captions, four items, two buttons with their hints, the box
    // with its hint.
    EXPECT_GE(texts.size(), 13);
    for (const QString& text : texts) {
        EXPECT_TRUE(text.startsWith(u'[') && text.endsWith(u']')) << text.toStdString();
    }
}

TEST(ConfigFormText, ControlsCarryTheirNamesForScreenReaders)
{
    TOptions options;
    TConfigForm form(nullptr, options);
    form.show();
    struct TCase {
        QWidget* control;
        const char* name;
    };
    const TCase cases[] = {
        {form.BlockStyleGroup, "Block Style"}, {form.BlockStyleGroup->Button(0), "Vuvidi"},
        {form.BlockStyleGroup->Button(1), "Colors"}, {form.SoundGroup, "Sound Effects"},
        {form.SoundGroup->Button(0), "ON"}, {form.SoundGroup->Button(1), "OFF"},
        {form.btCancel, "Cancel"}, {form.btOK, "OK"},
        {form.cbLegibleBlocks, "Letters and outlines on blocks"},
    };
    for (const TCase& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr) << c.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name);
        // A named control that is invisible to the accessibility layer would still be missed by a
        // reader.
        EXPECT_FALSE(accessible->state().invisible) << c.name;
    }
    // The description is the same text as OK's tooltip.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.btOK)->text(QAccessible::Description), "Confirm changes");
}
