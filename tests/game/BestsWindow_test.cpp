/*
 * Checks that a win of the player's own is kept among the bests and opens the record dialog, that
 * assisted wins do neither, and that the B key's bests window lists the known fewest moves beside
 * the player's fewest and quickest. The fixture points XDG_DATA_HOME at a temporary folder, so the
 * default bests path lands there, and installs a clock the tests move by hand. Both are set before
 * the game window is made and put back after it is gone. Wins are played by sliding the known
 * ten-move solution of puzzle 1.
 */
#include "AssistTestSupport.h"

#include "RecordingMessages.h"
#include "TestSupport.h"
#include "game/Bests.h"
#include "game/BestsWindow.h"
#include "platform/Clock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>

namespace {

// A clock that stays at one moment until a test assigns now.
class TSteppedClock final : public IClock {
public:
    QDateTime now = QDateTime::fromString("2026-05-04T12:00:00", Qt::ISODate);
    QDateTime Now() override { return now; }
};

// Each test keeps its bests in a folder of its own.
class BestsTest : public AssistTest {
protected:
    // Data home and clock come first because AssistTest::SetUp makes the window, and the game's
    // start is read from this clock.
    void SetUp() override
    {
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        previousClock = SetClock(&clock);
        AssistTest::SetUp();
    }
    // Runs in the reverse order of SetUp, so the window is gone before the clock and data home are
    // restored.
    void TearDown() override
    {
        AssistTest::TearDown();
        SetClock(previousClock);
        qputenv("XDG_DATA_HOME", savedDataHome);
    }

    // Reads the wins afresh from the default path, the same file the game writes.
    std::vector<TWin> Kept() { return TBestsStore(TBestsStore::DefaultPath()).Load()->wins; }

    // The ASSERT inside a void helper returns only from this helper, so the caller's later checks
    // still run after a failed solve.
    void PlayPuzzleOne()
    {
        for (const TMove& move : SolvePuzzle(*form->puzzles, 1)) {
            Slide(move);
        }
        ASSERT_TRUE(form->solved());
    }

    QTemporaryDir dataHome;
    QByteArray savedDataHome;
    TSteppedClock clock;
    IClock* previousClock = nullptr;
};

} // namespace

TEST_F(BestsTest, AWinOfThePlayersOwnIsKeptAndOffersTheRecord)
{
    // The game started when the fixture made the window; the win comes 83.4 s later.
    form->btReset->click();
    // 83.4 s pass on the stepped clock before the win: 12:00:00 becomes 12:01:23.400, kept as
    // 83,400 ms and as the date 12:01:23.
    clock.now = clock.now.addMSecs(83'400);
    PlayPuzzleOne();
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{10});
    const auto kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].puzzle, 1);
    EXPECT_EQ(kept[0].moves, 10);
    EXPECT_EQ(kept[0].milliseconds, 83'400);
    // The date is kept to the second.
    EXPECT_EQ(kept[0].date, clock.now.addMSecs(-400));
}

TEST_F(BestsTest, AKeyWaitingAtTheWinCannotStartAnotherGameUnderIt)
{
    const auto path = SolvePuzzle(*form->puzzles, 1);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        Slide(path[i]);
    }
    // The win sequence lets waiting input through before its sound and dialog.
    QCoreApplication::postEvent(form->PaintBox1, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
    Slide(path.back());
    ASSERT_TRUE(form->solved());
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{10});
    const auto kept = TBestsStore(TBestsStore::DefaultPath()).Load();
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->wins.size(), 1u);
    EXPECT_EQ(kept->wins[0].puzzle, 1);
    EXPECT_EQ(kept->wins[0].moves, 10);
    EXPECT_TRUE(kept->otherLines.isEmpty());
    // Once the win is over the waiting key is handled like any other.
    QCoreApplication::processEvents();
    // Level 2 only now shows that the key was held back until the win was over.
    EXPECT_EQ(form->gameLevel(), 2);
}

TEST_F(BestsTest, AssistedWinsSayPuzzleSolvedButOfferNoRecordAndAreNotKept)
{
    // Two ways of being helped: the H key, and the solution played one step with Shift+S, stopped
    // with Escape and undone with Backspace, so the player's own moves start from the opening
    // position.
    const std::function<void()> assists[] = {
        [this] { Key(*form, Qt::Key_H); },
        // The solution shown for a moment, then stopped.
        [this] {
            Assist().SetSolutionStep(1);
            Key(*form, Qt::Key_S, Qt::ShiftModifier);
            // Waits up to 5 s for the shown solution to make its first move.
            ASSERT_TRUE(QTest::qWaitFor([this] { return form->movedSteps() >= 1; }, 5000));
            Key(*form, Qt::Key_Escape);
            Key(*form, Qt::Key_Backspace);
            ASSERT_EQ(form->movedSteps(), 0);
        },
    };
    for (const auto& assist : assists) {
        form->btReset->click();
        assist();
        EXPECT_TRUE(form->Game().Assisted());
        // Clearing the played sounds first makes back() the clip of this win.
        sound.played.clear();
        PlayPuzzleOne();
        EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
        EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 10");
        EXPECT_TRUE(IsWinClip(sound.played.back().wav));
    }
    // Neither helped win opened the record dialog or left a win in the file.
    EXPECT_TRUE(form->winDialogs.empty());
    EXPECT_TRUE(Kept().empty());

    // A new game is the player's own again.
    form->btReset->click();
    EXPECT_FALSE(form->Game().Assisted());
    PlayPuzzleOne();
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{10});
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(BestsTest, BShowsFewestPossibleYoursQuickestAndTheMark)
{
    TBestsStore store(TBestsStore::DefaultPath());
    const QDateTime date = clock.now;
    // Two wins of puzzle 1 and one of puzzle 2: for puzzle 1 the 12-move win is the quicker at 20
    // s and the 10-move win has the fewer moves.
    for (const TWin& win : {TWin{1, 12, 20'000, date}, TWin{1, 10, 95'000, date}, TWin{2, 35, 187'000, date}}) {
        ASSERT_TRUE(store.Add(win));
    }
    Key(*form, Qt::Key_B);
    TBestsWindow* window = Assist().BestsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Your Bests");
    EXPECT_FALSE(window->Problem()->isVisible());
    const QTableWidget& table = *window->Table();
    ASSERT_EQ(table.rowCount(), 10);
    // Columns are the puzzle, the known fewest, your fewest, your quickest and the mark.
    const auto row = [&table](int r) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c) {
            cells << table.item(r, c)->text();
        }
        return cells;
    };
    // The quickest need not be the fewest.
    EXPECT_EQ(row(0), QStringList({"Puzzle 1", "10", "10", "20.0 s", "\u2605"}));
    // Puzzle 2's 35 moves are above the known 31, so it gets no star; 187,000 ms shows as 3:07.
    EXPECT_EQ(row(1), QStringList({"Puzzle 2", "31", "35", "3:07", ""}));
    // Puzzles without a win show the known fewest from FewestKnown and dashes.
    for (int r = 2; r < 10; ++r) {
        EXPECT_EQ(row(r), QStringList({QString("Puzzle %1").arg(r + 1), QString::number(FewestKnown[r]), "-", "-", ""}));
    }

    // A win made meanwhile shows at the next B.
    window->close();
    form->btReset->click();
    clock.now = clock.now.addMSecs(15'000);
    PlayPuzzleOne();
    // row still reads the first window's table, so this B refreshes that same window; the new 15 s
    // win replaces 20.0 s as the quickest.
    Key(*form, Qt::Key_B);
    EXPECT_EQ(row(0), QStringList({"Puzzle 1", "10", "10", "15.0 s", "\u2605"}));
}

TEST_F(BestsTest, BestsThatCannotBeReadAreSaidSoAndKeptAsTheyAre)
{
    // A folder at the bests path cannot be read as the file.
    ASSERT_TRUE(QDir().mkpath(TBestsStore::DefaultPath()));
    TRecordingMessages messages;
    Key(*form, Qt::Key_B);
    ASSERT_NE(Assist().BestsWindow(), nullptr);
    EXPECT_TRUE(Assist().BestsWindow()->Problem()->isVisible());
    EXPECT_TRUE(Assist().BestsWindow()->Problem()->text().startsWith("Your bests could not be read: "));
    // The table is still filled, with a dash for your fewest.
    EXPECT_EQ(Assist().BestsWindow()->Table()->item(0, TBestsWindow::FewestColumn)->text(), "-");

    // The win still counts and offers its record; keeping it fails aloud.
    Assist().BestsWindow()->close();
    PlayPuzzleOne();
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{10});
    ASSERT_EQ(messages.errors.size(), 1u);
    // Keeping the win fails with exactly one error message, and the folder is left where it was.
    EXPECT_TRUE(messages.errors[0].startsWith("Your win could not be kept among your bests: "));
    EXPECT_TRUE(QFileInfo(TBestsStore::DefaultPath()).isDir());
}
