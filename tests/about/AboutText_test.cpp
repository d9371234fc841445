/*
 * Checks the About box's texts across languages: each row of the table below is installed in turn,
 * the box is shown, its title and version are compared, and painted text is searched for clipping.
 * A pseudo-translation run checks that every visible text went through translation, and a last
 * test reads each control's accessible role and name and walks the Tab order.
 */
#include "about/About.h"
#include "about/FrameAnimation.h"
#include "about/ScrollText.h"

#include "Clipping.h"
#include "Language.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// One language code to install, with the window title and version line the box must show in that
// language.
struct TLanguageCase {
    const char* language;
    QString title;
    QString version;
};

const TLanguageCase languages[] = {
    {"en", "About Me", "Version 1.0"},
    {"de", QString::fromUtf8("Über Morvask"), "Version 1.0"},
    {"en_XA", QString::fromUtf8("[Àƀöûţ Ṁé ŵ]"), QString::fromUtf8("[Ṽéŕšîöñ 1.0 ŵ]")},
};

} // namespace

// Run again at a font DPI of 144 (see CMakeLists.txt).
TEST(AboutBoxText, NothingIsClippedInAnyLanguage)
{
    UseGameFonts();
    // SCOPED_TRACE adds the language code to every failure in this pass, so a clipped text is tied
    // to the language that clipped it.
    for (const TLanguageCase& c : languages) {
        SCOPED_TRACE(c.language);
        TLanguage language(c.language);
        TAboutBox box(nullptr, {});
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        ExpectTheFontDpiAsked(box);
        EXPECT_EQ(box.windowTitle(), c.title);
        EXPECT_EQ(box.lbVersion->text(), c.version);
        // Clipping found in the ordinary controls and in the scrolling title goes into one list,
        // so the single expectation below reports all of it through Describe.
        std::vector<TClippedText> clipped = FindClippedText(box);
        // The title scrolls through its control; at its middle it must show whole.
        for (const TClippedText& title : CheckPaintedText("TScrollText", box.ScrollText1->font(),
                                                          box.ScrollText1->Text(), box.ScrollText1->rect())) {
            clipped.push_back(title);
        }
        EXPECT_TRUE(clipped.empty()) << Describe(clipped).toStdString();
    }
}

TEST(AboutBoxText, ThePseudoTranslationReachesEveryText)
{
    TLanguage language("en_XA");
    ASSERT_EQ(language.installed, "en_XA");
    TAboutBox box(nullptr, {});
    box.show();
    const QStringList texts = VisibleTexts(box);
    // Title, version, author, link, rule, OK.
    EXPECT_GE(texts.size(), 6);
    // Each text must begin with '[' and end with ']', as every en_XA entry in the table does; a
    // string left untranslated fails here, and the count check above keeps the loop from passing
    // on too few texts.
    for (const QString& text : texts) {
        EXPECT_TRUE(text.startsWith(u'[') && text.endsWith(u']')) << text.toStdString();
    }
}

TEST(AboutBoxText, ControlsCarryTheirNamesAndRolesAndTabReachesTheLink)
{
    TAboutBox box(nullptr, {});
    box.show();
    // Focus and Tab key clicks only mean something once the box is the active window, so the test
    // waits for activation before reading the focus widget.
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    struct TCase {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
    };
    const TCase cases[] = {
        {box.ScrollText1, QAccessible::StaticText, "Morvask"},
        {box.lbVersion, QAccessible::StaticText, "Version 1.0"},
        {box.Label2, QAccessible::StaticText, "developed by Kestrin"},
        {box.SpeedButton1, QAccessible::Button, "Visit our web site"},
        {box.FrameAnimation1, QAccessible::Animation, "A sleeping animal"},
        {box.Label1, QAccessible::StaticText, "Rule of the Game: Put the 2x2 block into the shaded area to win."},
        {box.btOK, QAccessible::Button, "OK"},
    };
    for (const TCase& c : cases) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(accessible, nullptr) << c.name;
        EXPECT_EQ(accessible->role(), c.role) << c.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name);
    }
    // OK first, then the link, then round to OK again.
    EXPECT_EQ(QApplication::focusWidget(), box.btOK);
    for (QWidget* next : {static_cast<QWidget*>(box.SpeedButton1), static_cast<QWidget*>(box.btOK)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}
