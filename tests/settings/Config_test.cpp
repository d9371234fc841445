/*
 * Tests TRadioGroup, which clamps the index put into it and clears on a negative one. Also tests
 * TConfigForm, the dialog that shows block style and sound in two such groups beside a legibility
 * box, and writes the options file only on a successful OK. Each ConfigForm test runs in a
 * temporary working directory holding the options file and records the messages shown. The dialog
 * runs modally with a watchdog, so a fault ends the test instead of hanging it.
 */
#include "settings/Config.h"

#include "settings/OptionsFile.h"
#include "settings/RadioGroup.h"

#include "SettingsTestSupport.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// A radio button answers clicks on its mark and text only, not on the empty
// rest of its row.
void ClickIndicator(QRadioButton* button)
{
    // x = 6 lands on the mark at the button's left edge, halfway down.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

TEST(RadioGroup, IndexPutInIsClampedAndMinusOneClearsTheSelection)
{
    TRadioGroup group(QStringLiteral("Block Style"), {QStringLiteral("Vuvidi"), QStringLiteral("Colors")}, nullptr);
    struct TCase {
        int put;
        int got;
    };
    // Each case starts from the previous one's selection, so a stale checked
    // button would show.
    const TCase cases[] = {{1, 1}, {-5, -1}, {0, 0}, {2, 1}, {-1, -1}, {7, 1}, {0, 0}, {-2147483647 - 1, -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.put);
        group.SetItemIndex(c.put);
        EXPECT_EQ(group.ItemIndex(), c.got);
        // The ItemIndex property must agree with the getter.
        EXPECT_EQ(group.property("ItemIndex").toInt(), c.got);
        EXPECT_EQ(group.Button(0)->isChecked(), c.got == 0);
        EXPECT_EQ(group.Button(1)->isChecked(), c.got == 1);
    }
}

TEST(RadioGroup, ClickingAnItemAfterAClearStillSelectsOnlyOne)
{
    TRadioGroup group(QStringLiteral("Sound Effects"), {QStringLiteral("ON"), QStringLiteral("OFF")}, nullptr);
    group.SetItemIndex(0);
    group.SetItemIndex(-1);
    // After a clear, the second click must still uncheck the first button, so the group stays
    // exclusive.
    group.Button(1)->click();
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_FALSE(group.Button(1)->isChecked());
}

class ConfigForm : public ::testing::Test {
protected:
    QString FileName() const { return dir.File(QString::fromLatin1(optionsFileName)); }
    std::optional<QByteArray> Stored() const { return ReadWholeFile(FileName()); }

    // Runs the dialog modally; action runs once it is up. A dialog still open
    // a few seconds later is ended with -1 so that a fault cannot hang the run.
    int RunModal(TConfigForm& form, const std::function<void()>& action)
    {
        // A zero timer fires only once exec has started its event loop, so the action runs with
        // the dialog up.
        QTimer::singleShot(0, &form, action);
        // Timers with the form as context are dropped if it is destroyed first, so the lambda
        // never touches a dead form.
        QTimer::singleShot(5000, &form, [&form] {
            if (form.isVisible()) {
                form.done(-1);
            }
        });
        return form.exec();
    }

    TTempWorkingDir dir;
    TRecordingMessages messages;
    TOptions options;
};

TEST_F(ConfigForm, LayoutFromTheTable)
{
    TConfigForm form(nullptr, options);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Config"));
    // Equal minimum and maximum sizes make the dialog fixed in size.
    EXPECT_EQ(form.minimumSize(), QSize(265, 216));
    EXPECT_EQ(form.maximumSize(), QSize(265, 216));
    EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pointSize(), 8);

    EXPECT_EQ(form.BlockStyleGroup->geometry(), QRect(24, 16, 121, 81));
    EXPECT_EQ(form.BlockStyleGroup->title(), QStringLiteral("Block Style"));
    EXPECT_EQ(form.BlockStyleGroup->Button(0)->text(), QStringLiteral("Vuvidi"));
    EXPECT_EQ(form.BlockStyleGroup->Button(1)->text(), QStringLiteral("Colors"));
    EXPECT_EQ(form.SoundGroup->geometry(), QRect(24, 112, 121, 81));
    EXPECT_EQ(form.SoundGroup->title(), QStringLiteral("Sound Effects"));
    EXPECT_EQ(form.SoundGroup->Button(0)->text(), QStringLiteral("ON"));
    EXPECT_EQ(form.SoundGroup->Button(1)->text(), QStringLiteral("OFF"));

    EXPECT_EQ(form.btCancel->geometry(), QRect(163, 120, 75, 25));
    EXPECT_EQ(form.btCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(form.btCancel->toolTip(), QStringLiteral("Do not make changes"));
    EXPECT_EQ(form.btOK->geometry(), QRect(163, 160, 75, 25));
    EXPECT_EQ(form.btOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.btOK->toolTip(), QStringLiteral("Confirm changes"));
    // Neither button is a default, so Enter acts only on the focused one.
    for (QPushButton* button : {form.btCancel, form.btOK}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST_F(ConfigForm, TabVisitsTheGroupsThenCancelThenOKThenTheLegibilityBox)
{
    // Tabbing into a group lands on its selected item, or on the first when
    // none is selected.
    options = TOptions{-1, 1};
    TConfigForm form(nullptr, options);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // From OK, Tab goes to the legibility box first, then wraps round to the groups.
    form.btOK->setFocus();
    const QWidget* expected[] = {form.cbLegibleBlocks, form.BlockStyleGroup->Button(0), form.SoundGroup->Button(1),
                                 form.btCancel, form.btOK};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(ConfigForm, LegibilityBoxSitsInTheFreeStripAndIsStoredBesideTheOptions)
{
    {
        TConfigForm form(nullptr, options);
        const QRect box = form.cbLegibleBlocks->geometry();
        // The box must lie inside the 265×216 form and clear the four rectangles the layout test
        // pins down.
        EXPECT_TRUE(QRect(0, 0, 265, 216).contains(box)) << box.x() << "," << box.y();
        for (const QRect described : {QRect(24, 16, 121, 81), QRect(24, 112, 121, 81), QRect(163, 120, 75, 25),
                                      QRect(163, 160, 75, 25)}) {
            EXPECT_FALSE(box.intersects(described)) << described.x() << "," << described.y();
        }
    }
    struct TCase {
        bool before;
        bool confirm;
        bool after;
    };
    // Each case clicks the box once, flipping it; OK keeps the flip and Cancel the state before,
    // so {false, OK} ends true and {true, Cancel} ends true.
    const TCase cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.confirm ? " OK" : " Cancel"));
        options = TOptions{1, 1, c.before};
        // The file is written first, so the bytes and the reread are compared against a known
        // start.
        ASSERT_TRUE(WriteConfigOptionsToFile(options, nullptr));
        TConfigForm form(nullptr, options);
        EXPECT_EQ(form.cbLegibleBlocks->isChecked(), c.before);
        RunModal(form, [&] {
            QTest::mouseClick(form.cbLegibleBlocks, Qt::LeftButton, {}, QPoint(6, form.cbLegibleBlocks->height() / 2));
            QTest::mouseClick(c.confirm ? form.btOK : form.btCancel, Qt::LeftButton);
        });
        EXPECT_EQ(options.legibleBlocks, c.after);
        // The options file keeps its 8 bytes whatever the box says.
        EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
        TOptions reread;
        ASSERT_TRUE(ReadConfigOptionsFromFile(reread, nullptr));
        // The reread carries the box's state although the 8 bytes stay the same, so that state is
        // stored apart from them.
        EXPECT_EQ(reread.legibleBlocks, c.after);
    }
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ConfigForm, CentredOnItsParent)
{
    QWidget parent;
    parent.setGeometry(120, 80, 400, 300);
    parent.show();
    TConfigForm form(&parent, options);
    const int result = RunModal(form, [&] {
        EXPECT_LE((form.geometry().center() - parent.geometry().center()).manhattanLength(), 2)
            << form.geometry().x() << "," << form.geometry().y();
        form.btCancel->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(ConfigForm, OpensWithTheOptionsInTheGroups)
{
    struct TCase {
        TOptions options;
        int blockStyleIndex;
        int soundIndex;
    };
    // Out-of-range values clamp: block style 5 shows Colors, sound 2 shows OFF, and -7 leaves a
    // group with nothing selected.
    const TCase cases[] = {
        {{0, 0}, 0, 0}, {{1, 1}, 1, 1}, {{5, 0}, 1, 0}, {{-7, -7}, -1, -1}, {{0, 2}, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options.blockStyle << "/" << c.options.soundOff);
        options = c.options;
        TConfigForm form(nullptr, options);
        EXPECT_EQ(form.BlockStyleGroup->ItemIndex(), c.blockStyleIndex);
        EXPECT_EQ(form.SoundGroup->ItemIndex(), c.soundIndex);
        // Merely opening changes nothing.
        EXPECT_EQ(options.blockStyle, c.options.blockStyle);
        EXPECT_EQ(options.soundOff, c.options.soundOff);
    }
}

TEST_F(ConfigForm, ColorsAndOffConfirmedAreWritten)
{
    ASSERT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
    TConfigForm form(nullptr, options);
    const int result = RunModal(form, [&] {
        ClickIndicator(form.BlockStyleGroup->Button(1));
        ClickIndicator(form.SoundGroup->Button(1));
        QTest::mouseClick(form.btOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The 8 bytes hold blockStyle then soundOff, 4 bytes each, low byte first.
    EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(options.blockStyle, 1);
    EXPECT_EQ(options.soundOff, 1);
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ConfigForm, CancelAndTheCloseBoxChangeNothing)
{
    // Cancel and the window's close both reject; each runs on a fresh form after the same clicks.
    const std::function<void(TConfigForm&)> closers[] = {
        [](TConfigForm& form) { QTest::mouseClick(form.btCancel, Qt::LeftButton); },
        [](TConfigForm& form) { form.close(); },
    };
    // The file matches options {0, 1}, so any write of the clicked values would change its bytes.
    WriteWholeFile(FileName(), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
    for (const auto& closeIt : closers) {
        options = TOptions{0, 1};
        TConfigForm form(nullptr, options);
        const int result = RunModal(form, [&] {
            form.BlockStyleGroup->Button(1)->click();
            form.SoundGroup->Button(0)->click();
            closeIt(form);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(options.blockStyle, 0);
        EXPECT_EQ(options.soundOff, 1);
        EXPECT_EQ(Stored(), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
    }
}

TEST_F(ConfigForm, OddStoredValuesComeBackNormalisedOnOK)
{
    struct TCase {
        QByteArray before;
        QByteArray after;
        std::int32_t blockStyle;
        std::int32_t soundOff;
    };
    // OK writes what the groups show: 5 comes back as 1, and nothing selected comes back as -1 in
    // each field with every byte 0xff. A longer file is cut to 8 bytes.
    const TCase cases[] = {
        {Bytes({5, 0, 0, 0, 0, 0, 0, 0}), Bytes({1, 0, 0, 0, 0, 0, 0, 0}), 1, 0},
        // No item selected and none chosen: "none" is stored.
        {Bytes({0xf9, 0xff, 0xff, 0xff, 0xf9, 0xff, 0xff, 0xff}), QByteArray(8, '\xff'), -1, -1},
        // Extra bytes go at the next write.
        {Bytes({1, 0, 0, 0, 1, 0, 0, 0, 7, 7, 7, 7}), Bytes({1, 0, 0, 0, 1, 0, 0, 0}), 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.before.toHex().toStdString());
        WriteWholeFile(FileName(), c.before);
        ASSERT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
        TConfigForm form(nullptr, options);
        const int result = RunModal(form, [&] { form.btOK->click(); });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(Stored(), c.after);
        EXPECT_EQ(options.blockStyle, c.blockStyle);
        EXPECT_EQ(options.soundOff, c.soundOff);
    }
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(ConfigForm, FailedWriteKeepsTheDialogOpenWithTheOptionsChanged)
{
    // A link to /dev/full makes the write fail for lack of space, reported as "Disk full.".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), FileName()));
    TConfigForm form(nullptr, options);
    bool stillOpen = false;
    const int result = RunModal(form, [&] {
        form.BlockStyleGroup->Button(1)->click();
        form.SoundGroup->Button(1)->click();
        form.btOK->click();
        // Read inside the action, right after the failed OK, while the dialog would have closed on
        // success.
        stillOpen = form.isVisible();
        form.btCancel->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(messages.errors, QStringList{"Disk full."});
    // The failed OK still changed the options in memory, and the Cancel after it does not undo
    // that.
    EXPECT_EQ(options.blockStyle, 1);
    EXPECT_EQ(options.soundOff, 1);
}

TEST_F(ConfigForm, OKAgainAfterAFailedWriteSucceeds)
{
    TFaultyFileSystem files;
    // Only opening with Create fails, with access denied, until Heal.
    files.Fail(TFileOp::Open, ioAccessDenied, TOpenMode::Create);
    TConfigForm form(nullptr, options);
    const int result = RunModal(form, [&] {
        form.SoundGroup->Button(1)->click();
        form.btOK->click();
        EXPECT_TRUE(form.isVisible());
        files.Heal();
        form.btOK->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(messages.errors, QStringList{"File access denied."});
    // The second OK writes block style 0 with sound OFF.
    EXPECT_EQ(Stored(), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(files.open.empty());
}

TEST_F(ConfigForm, EnterPressesOnlyTheFocusedButtonAndEscapeDoesNothing)
{
    struct TCase {
        const char* name;
        std::function<QWidget*(TConfigForm&)> focus;
        Qt::Key key;
        int result; // -1: still open
        bool written;
    };
    // Return and Enter press only a focused push button. On a radio button, or with Escape
    // anywhere, the dialog stays open and the action ends it with -1.
    const TCase cases[] = {
        {"Return on Cancel", [](TConfigForm& f) -> QWidget* { return f.btCancel; }, Qt::Key_Return,
         QDialog::Rejected, false},
        {"Enter on Cancel", [](TConfigForm& f) -> QWidget* { return f.btCancel; }, Qt::Key_Enter,
         QDialog::Rejected, false},
        {"Return on OK", [](TConfigForm& f) -> QWidget* { return f.btOK; }, Qt::Key_Return,
         QDialog::Accepted, true},
        {"Return on a radio button", [](TConfigForm& f) -> QWidget* { return f.SoundGroup->Button(1); },
         Qt::Key_Return, -1, false},
        {"Escape on Cancel", [](TConfigForm& f) -> QWidget* { return f.btCancel; }, Qt::Key_Escape, -1, false},
        {"Escape on a radio button", [](TConfigForm& f) -> QWidget* { return f.BlockStyleGroup->Button(1); },
         Qt::Key_Escape, -1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed each round, so a stored file shows that this round wrote.
        QFile::remove(FileName());
        options = TOptions{0, 0};
        TConfigForm form(nullptr, options);
        const int result = RunModal(form, [&] {
            // Choosing Colors first makes a write show as blockStyle 1.
            form.BlockStyleGroup->Button(1)->click();
            QWidget* target = c.focus(form);
            target->setFocus();
            QTest::keyClick(target, c.key);
            if (form.isVisible()) {
                form.done(-1);
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Stored().has_value(), c.written);
        EXPECT_EQ(options.blockStyle, c.written ? 1 : 0);
    }
}

} // namespace
