/*
 * Tests drive the puzzle game's main form through the GameTest fixture and read its state back:
 * status panel texts, accessors such as gameLevel and movedSteps, the backing image and the
 * fixture's record of played sounds. They cover the starting state, widget layout, focus and key
 * routing, recentring on resize, restarts, winning from each exit side, clicks queued at the win,
 * the wheel guard on the puzzle list and muted sound. Most steps go through fixture helpers (Drag,
 * Slide, SelectPuzzle, mouse) and are followed by a Consistent check. The seeding test swaps in a
 * fixed clock and scripted random through TScopedService, and these must outlive the form it
 * builds.
 */
#include "GameTestSupport.h"

#include "platform/Clock.h"
#include "platform/Resources.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

TEST_F(GameTest, StartsOnPuzzleOneWithTheStatusTexts)
{
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_FALSE(form->solved());
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 1");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle: unsolved");
    EXPECT_EQ(form->ComboBox1->currentText(), "Puzzle 1");
    // shiftX and shiftY are the board origin; the win test adds 160 and 200 to them to tell
    // whether the square block has left the board.
    EXPECT_EQ(form->shiftX(), 136);
    EXPECT_EQ(form->shiftY(), 129);
    EXPECT_EQ(form->board->Blocks.size(), 10u);
    EXPECT_EQ(form->board->ExitSide(), 'U');
    // paintRect matches the 440x465 PaintBox1 size that the layout and resize tests also expect.
    EXPECT_EQ(form->paintRect, (TRect{0, 0, 440, 465}));
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(GameTest, ControlsSitWhereTheLayoutPutsThem)
{
    struct Case {
        QWidget* widget;
        QRect geometry;
        QString hint;
    };
    // Each row gives a widget's geometry and tooltip; an empty hint also asserts that the widget
    // has no tooltip. Memo1 at -1000,-1000 lies outside the window.
    const Case cases[] = {
        {form->ComboBox1, {77, 1, 145, 21}, ""},
        {form->btReset, {272, 0, 49, 25}, "Play again"},
        {form->btConfig, {328, 0, 33, 25}, "Config"},
        {form->btAbout, {368, 0, 33, 25}, "About"},
        {form->btInternet, {408, 0, 33, 25}, "World Records in Internet"},
        {form->PaintBox1, {8, 24, 440, 465}, ""},
        {form->Memo1, {-1000, -1000, 257, 257}, ""},
    };
    for (const Case& c : cases) {
        // The class name and hint say which row failed, since every row goes through the same two
        // checks.
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->metaObject()->className() << " " << c.hint.toStdString();
        EXPECT_EQ(c.widget->toolTip(), c.hint);
    }
    // The outer size counts the frame (the offscreen platform draws a thin one).
    EXPECT_EQ(form->frameGeometry().size(), QSize(465, 549));
    // The status bar fills the bottom 19 pixels across the whole client width, wherever the height
    // ends up.
    EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, form->height() - 19, form->width(), 19));
    EXPECT_EQ(form->windowTitle(), "Morvask");
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(form->Label1->text(), "Select Game:");
    EXPECT_EQ(form->Label1->pos(), QPoint(5, 5));
    for (QToolButton* button : {form->btReset, form->btConfig, form->btAbout, form->btInternet}) {
        EXPECT_TRUE(button->autoRaise());
        // Tab reaches it; a click leaves the keys where they are.
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    }
    EXPECT_FALSE(form->ComboBox1->isEditable());
    EXPECT_EQ(form->ComboBox1->maxVisibleItems(), 10);
    // ASSERT stops the test on a wrong count, so the loop never asks for items that are not there.
    ASSERT_EQ(form->ComboBox1->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(form->ComboBox1->itemText(i), QString("Puzzle %1").arg(i + 1));
    }
    EXPECT_FALSE(form->Button1->isVisible());
    EXPECT_EQ(form->Button1->text(), "Button1");
    EXPECT_EQ(form->StatusBar1->PanelGeometry(0).width(), 100);
    EXPECT_EQ(form->StatusBar1->PanelGeometry(1).width(), 100);
    // The third panel takes what the two fixed 100-pixel panels leave.
    EXPECT_EQ(form->StatusBar1->PanelGeometry(2).width(), form->width() - 200);
    // Only checks that some substitute is registered for the family name, not which one.
    EXPECT_EQ(QFont::substitute("MS Sans Serif").isEmpty(), false);
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(GameTest, TheBoardHoldsTheFocusAndTheListHasKeysOnlyWhenGivenThem)
{
    form->activateWindow();
    // Focus checks mean nothing until the window is active, so the test stops if activation never
    // comes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->PaintBox1);
    // Down and 5 pressed on the board must not change the level or the list selection, and must
    // write nothing to Memo1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());

    // Tab reaches the puzzle list, and Escape there gives the keys back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->ComboBox1);
    QTest::keyClick(form->ComboBox1, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), form->PaintBox1);
    EXPECT_EQ(form->gameLevel(), 1);

    // A key in the list switches the puzzle, and the board has the focus again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->ComboBox1);
    // Down in the list selects its second item, so the level is 2 right away. The return of focus
    // is polled for up to 2000 ms rather than checked once.
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(form->gameLevel(), 2);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 2");
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->PaintBox1; }, 2000));
    // Tab goes round the board, the list and the toolbar, left to right.
    const QWidget* round[] = {form->ComboBox1, form->btReset, form->btConfig,
                              form->btAbout,   form->btInternet, form->PaintBox1};
    // From the board, six Tabs visit the five controls in order and wrap back to the board.
    for (const QWidget* next : round) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }

}

TEST_F(GameTest, PaintBoxIsRecentredButNeverMovedAboveOrLeftOfItsPlace)
{
    struct Case {
        QSize size;
        QPoint paintBox;
    };
    // Outer sizes with the paint box position each should give: 465x549 is the starting size with
    // the box at 8,24, and 466x551 already moves it to 9,25. The box never sits above or left of
    // 8,24.
    const Case cases[] = {
        {{465, 549}, {8, 24}}, {{600, 700}, {76, 99}},
        {{501, 560}, {26, 29}}, {{466, 551}, {9, 25}},
    };
    // Sizes are outer sizes, frame included.
    const QSize frame = form->frameGeometry().size() - form->size();
    for (const Case& c : cases) {
        form->resize(c.size - frame);
        // If the requested size was not granted, the position check would test a different size,
        // so the test stops.
        ASSERT_EQ(form->frameGeometry().size(), c.size);
        EXPECT_EQ(form->PaintBox1->pos(), c.paintBox) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(form->PaintBox1->size(), QSize(440, 465));
        EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, form->height() - 19, form->width(), 19));
    }
}

TEST_F(GameTest, PuzzleSwitchAndRestartStartAFreshGame)
{
    // Dragging J 40 pixels right makes one move, so the switch below has a count to clear.
    Drag('J', 40, 0);
    ASSERT_EQ(form->movedSteps(), 1);

    // Puzzle 7 exits on the right, and its block C starts in column 4.
    SelectPuzzle(7);
    EXPECT_EQ(form->gameLevel(), 7);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 7");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle: unsolved");
    EXPECT_EQ(form->board->ExitSide(), 'R');
    EXPECT_EQ(FindBlock(*form, 'C')->Col, 4);
    EXPECT_TRUE(Consistent(*form));

    Drag('H', -40, 0);
    ASSERT_EQ(form->movedSteps(), 1);
    // Clearing the record leaves only the sounds caused by the restart.
    sound.played.clear();
    form->btReset->click();
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 7");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    // H, dragged one cell left before the restart, is back in column 5.
    EXPECT_EQ(FindBlock(*form, 'H')->Col, 5);
    EXPECT_TRUE(Consistent(*form));
    // The restart sound comes after the fresh board is on the screen.
    ASSERT_EQ(sound.played.size(), 1u);
    ASSERT_FALSE(ResetClip().isEmpty());
    EXPECT_EQ(sound.played[0].wav, ResetClip());
    // The recorded screen equals the final back image, so the sound began after the fresh board
    // was drawn.
    EXPECT_EQ(sound.played[0].screen, form->backImage->Image());
}

class TFixedClock final : public IClock {
public:
    // One fixed instant, so the seed the game takes from the clock is known: 1234567890123 ms
    // since the epoch.
    QDateTime Now() override { return QDateTime::fromMSecsSinceEpoch(1234567890123); }
};

class TScriptedRandom final : public IRandom {
public:
    // Every Seed and Between call is recorded, and Between always answers with the top of its
    // range.
    std::vector<std::uint64_t> seeds;
    std::vector<std::pair<std::int32_t, std::int32_t>> draws;
    void Seed(std::uint64_t seed) override { seeds.push_back(seed); }
    std::int32_t Between(std::int32_t low, std::int32_t high) override
    {
        draws.emplace_back(low, high);
        // With a range of 1..5, returning high picks the fifth win clip, WAV_05, as checked below.
        return high;
    }
};

TEST(GameStart, SeedsFromTheClockOnceAndDrawsAWinSoundPerGame)
{
    TTempWorkingDir dir;
    TFixedClock clock;
    TScriptedRandom random;
    // Declared before the inner block, so both replacement services outlive the form built inside
    // it.
    const TScopedService<SetClock> useClock(clock);
    const TScopedService<SetRandom> useRandom(random);
    {
        TTestForm form;
        // Building the form seeds once from the clock and draws one win sound for the first game.
        EXPECT_EQ(random.seeds, std::vector<std::uint64_t>{1234567890123u});
        EXPECT_EQ(random.draws.size(), 1u);
        form.btResetClick();
        emit form.ComboBox1->activated(3);
        EXPECT_EQ(random.seeds.size(), 1u);
        // Three games (start, restart, Puzzle 4 chosen through activated(3)) give three draws over
        // 1..5, while the seed is still taken only once.
        const std::vector<std::pair<std::int32_t, std::int32_t>> expected(3, {1, 5});
        EXPECT_EQ(random.draws, expected);
        EXPECT_EQ(form.Sounds().WinClip(), ResourceSound("WAV_05"));
    }
}

// Plays puzzle 1, 2, 3 and 9 (exits up, left, right and down) to the end
// with the solver's moves, the last one released a pixel past the edge.
class GameWinTest : public GameTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(GameWinTest, SquareBlockPastTheEdgeLandsAndWins)
{
    const std::int32_t number = GetParam();
    SelectPuzzle(number);
    // All but the last solver move are played with Slide; each must count exactly one move and
    // none may win early.
    const auto moves = SolvePuzzle(*form->puzzles, number);
    ASSERT_FALSE(moves.empty());
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        Slide(moves[i]);
        ASSERT_EQ(form->movedSteps(), static_cast<std::int32_t>(i + 1)) << moves[i].Letter << moves[i].Direction;
        ASSERT_FALSE(form->solved());
    }
    ASSERT_TRUE(Consistent(*form));
    const auto count = static_cast<std::int32_t>(moves.size());
    const TMove last = moves.back();
    TBlock* square = SquareBlock(*form);
    // The last move must belong to the square block, since that block is the one dragged past the
    // edge.
    ASSERT_EQ(last.Letter, square->Letter());

    std::vector<std::string> log;
    sound.log = &log;
    form->log = &log;
    sound.played.clear();

    // The press lands 40 pixels inside the square's top-left corner, a point on the block.
    const std::int32_t x = square->Left + 40;
    const std::int32_t y = square->Top + 40;
    // The slide ends one pixel past the edge of the board.
    const std::int32_t reach = (last.Distance - 1) * CellSize + 1;
    const std::int32_t dx = last.Direction == 'L' ? -reach : last.Direction == 'R' ? reach : 0;
    const std::int32_t dy = last.Direction == 'U' ? -reach : last.Direction == 'D' ? reach : 0;
    mouse->Press(x, y);
    mouse->Move(x + dx, y + dy);
    // Mid-drag the square is outside the 160x200 board area at shiftX,shiftY; the release must
    // still land it.
    const bool onBoard = square->Left >= form->shiftX() && square->Top >= form->shiftY() &&
                         square->Right <= form->shiftX() + 160 && square->Bottom <= form->shiftY() + 200;
    EXPECT_FALSE(onBoard);
    mouse->Release(x + dx, y + dy);

    EXPECT_TRUE(form->solved());
    EXPECT_EQ(form->movedSteps(), count);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QString("Moves: %1").arg(count));
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
    // LandingRect is where the square comes to rest after the win.
    const TRect& landing = form->board->LandingRect;
    EXPECT_EQ(square->Left, landing.Left);
    EXPECT_EQ(square->Top, landing.Top);
    EXPECT_TRUE(Consistent(*form));

    // Sound and form write to one log, so it holds the order: move sound, win sound, then the
    // dialog.
    EXPECT_EQ(log, (std::vector<std::string>{"sound", "sound", "dialog"}));
    ASSERT_EQ(sound.played.size(), 2u);
    ASSERT_FALSE(MoveClip().isEmpty());
    EXPECT_EQ(sound.played[0].wav, MoveClip());
    // The winning move is on the map and counted before its sound starts.
    EXPECT_EQ(sound.played[0].moves, QString("Moves: %1").arg(count));
    EXPECT_EQ(sound.played[0].disagreement, "");
    EXPECT_TRUE(IsWinClip(sound.played[1].wav));
    EXPECT_EQ(sound.played[1].moves, QString("Moves: %1").arg(count));
    EXPECT_EQ(sound.played[1].state, "Puzzle Solved!");
    // winDialogs holds the count each win dialog was shown with: exactly one dialog, with the
    // final count.
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{count});

    // After the win the board takes no input.
    const QImage solvedPicture = form->backImage->Image().copy();
    // Every block is dragged right and up; none of these drags may count a move, redraw, play a
    // sound or open a dialog.
    for (const auto& block : form->board->Blocks) {
        Drag(block->Letter(), 40, 0);
        Drag(block->Letter(), 0, -40);
    }
    EXPECT_EQ(form->movedSteps(), count);
    EXPECT_EQ(form->backImage->Image(), solvedPicture);
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(form->winDialogs.size(), 1u);

    form->btResetClick();
    EXPECT_FALSE(form->solved());
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle: unsolved");
    EXPECT_EQ(form->StatusBar1->PanelText(0), QString("Level: %1").arg(number));
    EXPECT_TRUE(Consistent(*form));
    // A press and release in place must not count as a move before the first real one.
    Drag(moves[0].Letter, 0, 0);
    Slide(moves[0]);
    EXPECT_EQ(form->movedSteps(), 1);
}

// Puzzles 1, 2, 3 and 9 give one puzzle for each of the four exit sides.
INSTANTIATE_TEST_SUITE_P(ExitSides, GameWinTest, ::testing::Values(1, 2, 3, 9));

// Clicks that wait in the queue when the puzzle is solved are handled after
// the win dialog, not in the middle of the win: a Reset there would leave the
// dialog with the count of the new game.
TEST_F(GameTest, ClicksWaitingAtTheWinComeAfterTheWinDialog)
{
    const auto moves = SolvePuzzle(*form->puzzles, 1);
    ASSERT_FALSE(moves.empty());
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        Slide(moves[i]);
    }
    ASSERT_FALSE(form->solved());
    const auto count = static_cast<std::int32_t>(moves.size());

    struct Case {
        const char* what;
        std::function<void()> post;
        std::int32_t levelAfter;
    };
    // The centre is in the button's own coordinates; each event also carries it mapped to global.
    const QPoint resetCentre = form->btReset->rect().center();
    const Case cases[] = {
        {"Reset",
         [&] {
             const QPointF global = form->btReset->mapToGlobal(resetCentre);
             // Posted events wait in the queue until events are processed, so they are pending
             // when the last move wins.
             QCoreApplication::postEvent(form->btReset, new QMouseEvent(QEvent::MouseButtonPress, resetCentre, global,
                                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(form->btReset, new QMouseEvent(QEvent::MouseButtonRelease, resetCentre, global,
                                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         },
         1},
        {"another puzzle",
         [&] { QMetaObject::invokeMethod(form.get(), [&] { SelectPuzzle(4); }, Qt::QueuedConnection); }, 4},
    };
    for (const Case& c : cases) {
        // Each case starts Puzzle 1 afresh and plays to one move short of the win.
        SelectPuzzle(1);
        for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
            Slide(moves[i]);
        }
        form->winDialogs.clear();
        c.post();
        Slide(moves.back());
        ASSERT_TRUE(form->solved()) << c.what;
        // The dialog shows the finished game's count because the queued action has not run yet.
        EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{count}) << c.what;
        // The queued action runs only now: Reset restarts Puzzle 1, and the other case switches to
        // Puzzle 4.
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->solved()) << c.what << " was not handled after the dialog";
        EXPECT_EQ(form->movedSteps(), 0) << c.what;
        EXPECT_EQ(form->gameLevel(), c.levelAfter) << c.what;
    }
}

// A wheel turned over the puzzle list keeps the game unless the player has
// clicked the list or tabbed to it.
TEST_F(GameTest, WheelOverThePuzzleListNeedsItsFocus)
{
    // One move is made so a restart shows as the count dropping back to 0.
    Drag('J', -40, 0);
    ASSERT_EQ(form->movedSteps(), 1);
    const auto turn = [&] {
        const QPointF at = form->ComboBox1->rect().center();
        // An angle delta of (0, -120) is one notch down, toward the next item.
        QWheelEvent wheel(at, form->ComboBox1->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->ComboBox1, &wheel);
    };
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_FALSE(form->ComboBox1->hasFocus());
    // Without focus, the turn must leave the level, selection and move count as they were.
    turn();
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(form->movedSteps(), 1);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 1");

    // With focus given as by Tab, the same turn selects Puzzle 2 and starts a fresh game.
    form->ComboBox1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form->ComboBox1->hasFocus());
    turn();
    EXPECT_EQ(form->gameLevel(), 2);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 2");
    // The choice hands the focus back, so the next stray turn changes nothing.
    EXPECT_FALSE(form->ComboBox1->hasFocus());
    turn();
    EXPECT_EQ(form->gameLevel(), 2);
}

TEST_F(GameTest, SoundOffPlaysNothingAnywhere)
{
    // Sound is switched off before any move, so nothing is recorded through the moves, the win or
    // the reset, while the win dialog still appears.
    form->options.soundOff = 1;
    const auto moves = SolvePuzzle(*form->puzzles, 1);
    for (const TMove& move : moves) {
        Slide(move);
    }
    EXPECT_TRUE(form->solved());
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{static_cast<std::int32_t>(moves.size())});
    form->btReset->click();
    EXPECT_TRUE(sound.played.empty());
}
