// The main window together with the windows it opens: the settings dialog and
// the options file, the win dialog, the About box and the records page links.

#include "GameTestSupport.h"
#include "WindowTestSupport.h"
#include "about/About.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "records/RecordsSite.h"
#include "records/WinMsg.h"
#include "settings/Config.h"
#include "settings/RadioGroup.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtEndian>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Builds the options file as the tests write and compare it: eight bytes, blockStyle as a
// little-endian 32-bit integer in bytes 0-3 and soundOff in bytes 4-7; OptionsBytes(1, 0) gives 01
// 00 00 00 00 00 00 00.
QByteArray OptionsBytes(std::int32_t blockStyle, std::int32_t soundOff)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(blockStyle, bytes.data());
    qToLittleEndian(soundOff, bytes.data() + 4);
    return bytes;
}

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    // A file that cannot be opened reads as the text <missing>, so comparing it with expected
    // option bytes fails instead of matching an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // Truncate so that bytes from an earlier, longer file cannot remain after a shorter one is
    // written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The real main window, with message boxes, the registry, the shell and the
// sound replaced so that the test sees what would have been shown, looked up,
// opened and played. The window is made by each test, after it has prepared
// the working directory.
class WindowsTest : public ::testing::Test {
protected:
    // Drops the window in TearDown, before any member it uses (the recorders and the scoped
    // services) is destroyed.
    void TearDown() override { form.reset(); }

    void Start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        // Runs the events queued by show() so that the window is up before the test inspects it.
        QApplication::processEvents();
    }

    void DragBlock(char letter, std::int32_t dx, std::int32_t dy)
    {
        const TBlock* block = FindBlock(*form, letter);
        ASSERT_NE(block, nullptr);
        const std::int32_t x = (block->Left + block->Right) / 2;
        const std::int32_t y = (block->Top + block->Bottom) / 2;
        TMouse mouse(form->PaintBox1);
        mouse.Press(x, y);
        // Goes halfway first and then to the end, so the drag passes through a point between the
        // start and the target before the release.
        mouse.Move(x + dx / 2, y + dy / 2);
        mouse.Move(x + dx, y + dy);
        mouse.Release(x + dx, y + dy);
    }

    // The colour of the board picture in the middle of a block.
    QRgb ColourAt(char letter)
    {
        const TBlock* block = FindBlock(*form, letter);
        // Reads the back buffer, not the screen, at the centre of the block.
        return form->backImage->Canvas().Pixel((block->Left + block->Right) / 2, (block->Top + block->Bottom) / 2);
    }

    TTempWorkingDir workingDir;
    TRecordingMessages messages;
    TFakeRegistry registry;
    TRecordingShell shell;
    TRecordingSound sound;
    // Declared after the objects they hand out, so they are destroyed first, in reverse
    // declaration order, and no service is left pointing at a recorder that is already gone.
    TScopedService<SetRegistry> useRegistry{registry};
    TScopedService<SetShell> useShell{shell};
    TScopedService<SetSound> useSound{sound};
    std::unique_ptr<TForm1> form;
};

TEST_F(WindowsTest, FirstRunWritesTheDefaultOptions)
{
    Start();
    EXPECT_EQ(form->options.blockStyle, 0);
    EXPECT_EQ(form->options.soundOff, 0);
    EXPECT_EQ(ReadFile("mv10.cfg"), OptionsBytes(0, 0));
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_F(WindowsTest, ColoursAndSilenceChosenInTheDialogShowAtOnceAndAreStored)
{
    Start();
    form->btResetClick();
    ASSERT_EQ(sound.played.size(), 1u) << "the reset sound plays while sound is on";
    // A move first, to see that the new style comes without a new game.
    DragBlock('J', -40, 0);
    ASSERT_EQ(form->movedSteps(), 1);
    // Taken under the default style; the check further down shows that it differs from F's block
    // colour, so a match afterwards can only come from the new style.
    const QRgb pictureColour = ColourAt('F');

    // Registered before the click because clicking btConfig blocks in the dialog's exec(); the
    // action then runs from that dialog's own event loop.
    WhenModal<TConfigForm>([](TConfigForm& dialog) {
        dialog.BlockStyleGroup->SetItemIndex(1);
        dialog.SoundGroup->SetItemIndex(1);
        dialog.btOK->click();
    });
    form->btConfig->click();

    EXPECT_EQ(ReadFile("mv10.cfg"), OptionsBytes(1, 1));
    EXPECT_EQ(form->options.blockStyle, 1);
    EXPECT_EQ(form->options.soundOff, 1);
    EXPECT_EQ(form->movedSteps(), 1) << "no new game";
    EXPECT_EQ(ColourAt('F'), BlockColor('F'));
    EXPECT_NE(pictureColour, BlockColor('F'));
    // The screen shows the buffer too.
    EXPECT_EQ(form->PaintBox1->Surface().pixel(200, 200) | 0xff000000u, form->backImage->Canvas().Pixel(200, 200));

    const std::size_t before = sound.played.size();
    form->btResetClick();
    EXPECT_EQ(sound.played.size(), before) << "sound is off";
}

TEST_F(WindowsTest, CancelKeepsTheOptionsButStillRedrawsTheBoard)
{
    WriteFile("mv10.cfg", OptionsBytes(1, 0));
    Start();
    // Spoil the picture so that only a full redraw puts it right.
    form->backImage->Canvas().Brush = TBrush{TBrushStyle::Solid, qRgb(1, 2, 3)};
    form->backImage->Canvas().FillRect(0, 0, 440, 465);

    WhenModal<TConfigForm>([](TConfigForm& dialog) {
        dialog.BlockStyleGroup->SetItemIndex(0);
        dialog.SoundGroup->SetItemIndex(1);
        dialog.btCancel->click();
    });
    form->btConfigClick();

    // Cancel leaves both the file and the options as they were, yet the colour of A and the
    // background at (5, 5) are correct again, which only a full redraw of the spoiled buffer can
    // do.
    EXPECT_EQ(ReadFile("mv10.cfg"), OptionsBytes(1, 0));
    EXPECT_EQ(form->options.blockStyle, 1);
    EXPECT_EQ(form->options.soundOff, 0);
    EXPECT_EQ(ColourAt('A'), BlockColor('A'));
    EXPECT_EQ(form->backImage->Canvas().Pixel(5, 5), BackgroundColor);
}

TEST_F(WindowsTest, StoredOptionsDecideStyleAndSound)
{
    struct TCase {
        std::int32_t blockStyle;
        std::int32_t soundOff;
        bool colours;
        bool sounds;
    };
    // Only a blockStyle of 1 gives colours, since 5 and -7 behave like 0. Only a soundOff of 0
    // gives sound, since 1 and -7 both silence it.
    for (const TCase c : {TCase{1, 0, true, true}, TCase{5, 0, false, true}, TCase{-7, -7, false, false},
                          TCase{0, 1, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.blockStyle << "/" << c.soundOff);
        // The file is written before the window is made, and the window is dropped at the end of
        // each pass, so each case reads only its own file.
        WriteFile("mv10.cfg", OptionsBytes(c.blockStyle, c.soundOff));
        sound.played.clear();
        Start();
        EXPECT_EQ(ColourAt('F') == BlockColor('F'), c.colours);
        form->btResetClick();
        EXPECT_EQ(!sound.played.empty(), c.sounds);
        form.reset();
    }
}

TEST_F(WindowsTest, ShortOptionsFileIsReportedAndTheGameStillStarts)
{
    // Five bytes are three fewer than the eight needed: the error is reported once, both options
    // stay 0, and a full board of 10 blocks is still set up.
    WriteFile("mv10.cfg", QByteArray(5, '\1'));
    Start();
    EXPECT_EQ(messages.errors, QStringList{"Read beyond end of file."});
    EXPECT_EQ(form->options.blockStyle, 0);
    EXPECT_EQ(form->options.soundOff, 0);
    ASSERT_EQ(form->board->Blocks.size(), 10u);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle: unsolved");
}

TEST_F(WindowsTest, RecordsPageOpensWithTheRegisteredBrowserOrTheDesktop)
{
    struct TCase {
        std::optional<QByteArray> registered;
        int browserResult;
        std::vector<TRecordingShell::TCall> expected;
    };
    const QString site = recordsSiteBase;
    // A registered value is a path, a comma and a number, and the path is opened with the site as
    // its parameters. When that open returns ShellFileNotFound, the site itself is opened next.
    // With nothing registered, only the site is opened.
    const std::vector<TCase> cases = {
        {QByteArray("/usr/bin/browser,1"), ShellOpened, {{"/usr/bin/browser", site}}},
        {QByteArray("/gone/browser,0"), ShellFileNotFound, {{"/gone/browser", site}, {site, ""}}},
        {std::nullopt, ShellOpened, {{site, ""}}},
    };
    for (const TCase& c : cases) {
        registry.value = c.registered;
        Start();
        // Set, and the calls cleared, after Start, so only what the click opens is compared.
        shell.result = c.browserResult;
        shell.calls.clear();
        form->btInternet->click();
        EXPECT_EQ(shell.calls, c.expected);

        // The About box's link takes the same path and leaves the box open.
        shell.calls.clear();
        bool stillOpen = false;
        // The link is clicked inside the modal loop and visibility is read at that moment, before
        // OK closes the box.
        WhenModal<TAboutBox>([&stillOpen](TAboutBox& box) {
            box.SpeedButton1->click();
            stillOpen = box.isVisible();
            box.btOK->click();
        });
        form->btAbout->click();
        EXPECT_EQ(shell.calls, c.expected);
        EXPECT_TRUE(stillOpen);
        form.reset();
    }
}

TEST_F(WindowsTest, WinningOpensTheWinDialogWithTheMoveCount)
{
    Start();
    const auto moves = SolvePuzzle(*form->puzzles, 1);
    ASSERT_FALSE(moves.empty());
    QString shownSteps;
    bool dialogSeen = false;
    // Registered before the drags because the final winning drag opens the dialog modally and does
    // not return until btNotSubmit closes it.
    WhenModal<TWinMessage>([&](TWinMessage& dialog) {
        dialogSeen = true;
        shownSteps = dialog.Label2->text();
        dialog.btNotSubmit->click();
    });
    for (const TMove& move : moves) {
        // A move of Distance cells becomes a drag of Distance * CellSize pixels along one axis,
        // negative for 'L' and 'U', positive for 'R' and 'D', and 0 on the other axis.
        const std::int32_t d = move.Distance * CellSize;
        DragBlock(move.Letter, move.Direction == 'L' ? -d : move.Direction == 'R' ? d : 0,
                  move.Direction == 'U' ? -d : move.Direction == 'D' ? d : 0);
    }
    EXPECT_TRUE(form->solved());
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(shownSteps, QString("You've finished this puzzle in %1 steps.").arg(moves.size()));
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
}

} // namespace
