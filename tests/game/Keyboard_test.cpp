/*
 * Checks that keyboard play on the game form matches mouse play: Space or Enter picks up and puts
 * down a block under an outlined cursor, arrows slide it along one axis, and Escape puts it back.
 * It also covers Page keys, F1 and undo or redo of a puzzle change, and when the board or the
 * puzzle list gets the keys. Each test drives the form through the AssistTest helpers (Key,
 * KeyMove, Slide, CursorTo, Capture). It then compares board state, step counts, sounds played and
 * the drawn back image. CursorTo is given a block's Col and Row less four to land on that block.
 */
#include "AssistTestSupport.h"

#include "game/HelpWindow.h"

#include <QComboBox>
#include <QLabel>
#include <functional>

namespace {

// What the keys and the drags must agree on after every move.
struct TMoveResult {
    // Map text and block rectangles as Capture reads them; sounds is only the count of clips
    // played so far, so two runs agree when they click the same number of times.
    std::string map;
    std::vector<TRect> rects;
    std::int32_t steps;
    std::size_t sounds;
    bool solved;
    // The defaulted comparison checks all five members, so one EXPECT_EQ catches a difference in
    // any of them.
    bool operator==(const TMoveResult&) const = default;
};

} // namespace

TEST_F(AssistTest, KeyboardPlayCountsAsTheSameDrags)
{
    // The solver's path for puzzle 1; the keyboard pass and the drag pass below replay the same
    // moves.
    const auto path = SolvePuzzle(*form->puzzles, 1);
    // Snapshot taken after each move so both passes can be compared move by move rather than only
    // at the end.
    const auto result = [this] {
        const TGameState state = Capture(*form);
        return TMoveResult{state.map, state.rects, state.steps, sound.played.size(), state.solved};
    };
    std::vector<TMoveResult> byKeys;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Either Enter puts down as well as Space.
        const Qt::Key putDown[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
        // i % 3 cycles through the three put-down keys: moves 0, 3, 6 end with Space, moves 1, 4,
        // 7 with Return and moves 2, 5, 8 with Enter, so every one of them finishes some move.
        KeyMove(path[i], putDown[i % 3]);
        byKeys.push_back(result());
    }
    EXPECT_TRUE(form->solved());
    // Keys are the player's own play: the record is offered.
    EXPECT_EQ(form->winDialogs, std::vector<std::int32_t>{10});

    // Reset and clearing the played sounds make the drag pass start from the same board with an
    // empty sound list, so its sound counts line up index by index with the keyboard pass.
    form->btReset->click();
    sound.played.clear();
    for (std::size_t i = 0; i < path.size(); ++i) {
        Slide(path[i]);
        // The move index in the message shows where a drag first counts, sounds or lands
        // differently from its key move.
        EXPECT_EQ(result(), byKeys[i]) << "move " << i;
    }
    // The drag win adds a second entry alongside the first one.
    EXPECT_EQ(form->winDialogs, (std::vector<std::int32_t>{10, 10}));
}

TEST_F(AssistTest, KeyboardPutDownInPlaceEscapeAndTheAxisRule)
{
    // Puzzle 1: J (1 x 1, bottom row) is free to the right only at the start.
    const TBlock& j = *FindBlock(*form, 'J');
    // Start state captured before any cursor is shown, as the reference for the put-back checks.
    const TGameState start = Capture(*form);
    CursorTo(j.Col - 4, j.Row - 4);
    // Escape is pressed before each capture so the state compared with start has the cursor put
    // away, as it was when start was taken.
    const auto withoutCursor = [this] {
        Key(*form, Qt::Key_Escape);
        return Capture(*form);
    };

    // Picked up and put down in its cell: nothing counted, nothing heard.
    Key(*form, Qt::Key_Space);
    // ASSERT because the rest of this step depends on J being held.
    ASSERT_TRUE(Assist().Keyboard().Carrying());
    Key(*form, Qt::Key_Space);
    EXPECT_FALSE(Assist().Keyboard().Carrying());
    // Slid away and back before it is put down: still nothing.
    Key(*form, Qt::Key_Space);
    // Right then Left returns J to its cell, so the put-down must count no step and play no sound.
    Key(*form, Qt::Key_Right);
    Key(*form, Qt::Key_Left);
    Key(*form, Qt::Key_Space);
    EXPECT_EQ(withoutCursor(), start);
    EXPECT_TRUE(sound.played.empty());

    // Escape puts a carried block back where it was.
    CursorTo(j.Col - 4, j.Row - 4);
    Key(*form, Qt::Key_Space);
    Key(*form, Qt::Key_Right);
    // j is a reference to the live block, so its Left follows the carried move; one Right adds
    // exactly one CellSize. For J at column 5 that is shiftX + 2 * CellSize.
    EXPECT_EQ(j.Left, form->shiftX() + CellSize * (j.Col - 4 + 1));
    Key(*form, Qt::Key_Escape);
    EXPECT_FALSE(Assist().Keyboard().Carrying());
    EXPECT_EQ(withoutCursor(), start);
    EXPECT_TRUE(Consistent(*form));

    // A blocked arrow fixes no axis: up (blocked) and then right still slides.
    CursorTo(j.Col - 4, j.Row - 4);
    Key(*form, Qt::Key_Space);
    // Up is blocked for J, so this press must not fix the vertical axis; the Right that follows
    // must still move it.
    Key(*form, Qt::Key_Up);
    Key(*form, Qt::Key_Right);
    Key(*form, Qt::Key_Space);
    EXPECT_EQ(form->movedSteps(), 1);
    EXPECT_EQ(FindBlock(*form, 'J')->Col, 6);
    // After the cursor is put away the single counted move remains.
    EXPECT_EQ(withoutCursor().steps, 1);
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(AssistTest, TheFirstAxisChosenHoldsUntilTheBlockIsPutDown)
{
    struct Case {
        Qt::Key first;
        Qt::Key then;
        std::int32_t colChange;
        std::int32_t rowChange;
    };
    // Each case presses arrows on both axes; only the first key should move H, so colChange and
    // rowChange hold that key's one-cell change.
    const Case cases[] = {
        {Qt::Key_Right, Qt::Key_Down, 1, 0},
        {Qt::Key_Down, Qt::Key_Right, 0, 1},
    };
    for (const Case& c : cases) {
        // Puzzle 6: H moved into the empty corner is free right and down.
        SelectPuzzle(6);
        // H is dragged left by 40 pixels first, which counts one of the two steps checked below.
        Drag('H', -40, 0);
        const TBlock& h = *FindBlock(*form, 'H');
        const std::int32_t col = h.Col;
        const std::int32_t row = h.Row;
        CursorTo(col - 4, row - 4);
        // Both ranges must be open; otherwise the second arrow could fail for lack of room and the
        // test would not prove that the axis is held.
        ASSERT_GT(form->map().MoveRange('H', 'R', h.CellsWide, h.CellsHigh), 0);
        ASSERT_GT(form->map().MoveRange('H', 'D', h.CellsWide, h.CellsHigh), 0);
        Key(*form, Qt::Key_Space);
        ASSERT_TRUE(Assist().Keyboard().Carrying());
        Key(*form, c.first);
        Key(*form, c.then);
        Key(*form, Qt::Key_Space);
        EXPECT_EQ(h.Col, col + c.colChange);
        EXPECT_EQ(h.Row, row + c.rowChange);
        // Two steps: the drag plus the single key move.
        EXPECT_EQ(form->movedSteps(), 2);
        // Clears the cursor before the next case reselects the puzzle.
        Key(*form, Qt::Key_Escape);
        EXPECT_TRUE(Consistent(*form));
    }
}

TEST_F(AssistTest, TheCursorIsOutlinedOnTheBoardAndStaysOnIt)
{
    // Copied before any key, as the picture with no cursor; the copy does not follow later
    // drawing.
    const QImage clean = form->backImage->Image().copy();
    Key(*form, Qt::Key_Down);
    ASSERT_TRUE(Assist().Keyboard().Shown());
    const QRgb orange = qRgb(0xff, 0x80, 0x00);
    // The first arrow only shows the cursor on the top-left cell; this pixel lies on that cell's
    // left outline.
    EXPECT_EQ(form->backImage->Image().pixel(form->shiftX() + 1, form->shiftY() + 20), orange);
    // What is painted on screen is the back image itself.
    EXPECT_EQ(form->PaintBox1->Surface(), form->backImage->Image());
    for (int i = 0; i < 8; ++i) {
        Key(*form, Qt::Key_Right);
        Key(*form, Qt::Key_Down);
    }
    // Eight presses of each arrow run past the board's edges; the cursor stops at the last column
    // 3 and the last row 4.
    EXPECT_EQ(Assist().Keyboard().Column(), 3);
    EXPECT_EQ(Assist().Keyboard().Row(), 4);
    // Right outline of cell (3, 4), with cells 40 pixels apart: x = 3 * 40 + 38, y = 4 * 40 + 20.
    EXPECT_EQ(form->backImage->Image().pixel(form->shiftX() + 3 * 40 + 38, form->shiftY() + 4 * 40 + 20), orange);
    // A press on the board hands over to the mouse.
    mouse->Press(5, 5);
    mouse->Release(5, 5);
    EXPECT_FALSE(Assist().Keyboard().Shown());
    // The whole cursor drawing is gone, down to the last pixel.
    EXPECT_EQ(form->backImage->Image(), clean);
}

TEST_F(AssistTest, KeysNeverReachTheHiddenTextBox)
{
    // Printable, editing and game keys alike, sent to the form.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_5, Qt::Key_Space, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete,
                              Qt::Key_Z, Qt::Key_Escape}) {
        Key(*form, key);
    }
    // Typing and a paste straight into Memo1 must leave it empty too.
    QTest::keyClicks(form->Memo1, "hello");
    QTest::keyClick(form->Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
    // None of those keys switched the puzzle.
    EXPECT_EQ(form->gameLevel(), 1);
}

TEST_F(AssistTest, PageKeysGoToTheNextAndPreviousPuzzleWithinTheList)
{
    const std::pair<Qt::Key, std::int32_t> steps[] = {
        {Qt::Key_PageUp, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
    };
    // PageUp on puzzle 1 stays on 1; each step also checks that the list and the status bar follow
    // the level.
    for (const auto& [key, level] : steps) {
        Key(*form, key);
        EXPECT_EQ(form->gameLevel(), level);
        EXPECT_EQ(form->ComboBox1->currentIndex(), level - 1);
        EXPECT_EQ(form->StatusBar1->PanelText(0), QString("Level: %1").arg(level));
    }
    // Puzzle 10 is the last; one move is made so that a reset would show as zero steps.
    SelectPuzzle(10);
    const auto path = SolvePuzzle(*form->puzzles, 10);
    Slide(path[0]);
    Key(*form, Qt::Key_PageDown);
    EXPECT_EQ(form->gameLevel(), 10);
    // Past the last puzzle nothing happens: the game goes on.
    EXPECT_EQ(form->movedSteps(), 1);
}

TEST_F(AssistTest, ThePuzzleListKeepsItsOwnKeysWhenItHasTheFocus)
{
    // The window is activated and awaited because focus can only be set and checked in an active
    // window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ComboBox1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->ComboBox1);
    // H and Right go to the list, so neither a hint nor the board cursor appears.
    QTest::keyClick(form->ComboBox1, Qt::Key_H);
    EXPECT_FALSE(Assist().Hint().has_value());
    QTest::keyClick(form->ComboBox1, Qt::Key_Right);
    EXPECT_FALSE(Assist().Keyboard().Shown());
    // Its own Page Down moves the list (to the end) and switches the puzzle.
    QTest::keyClick(form->ComboBox1, Qt::Key_PageDown);
    // Only GT, as where the list's own Page Down ends is up to the combo box.
    EXPECT_GT(form->gameLevel(), 1);
    EXPECT_EQ(form->ComboBox1->currentIndex(), form->gameLevel() - 1);
    // The help comes from there too.
    form->ComboBox1->setFocus();
    QTest::keyClick(form->ComboBox1, Qt::Key_F1);
    ASSERT_NE(Assist().HelpWindow(), nullptr);
    EXPECT_TRUE(Assist().HelpWindow()->isVisible());
}

TEST_F(AssistTest, F1ListsEveryKey)
{
    Key(*form, Qt::Key_F1);
    THelpWindow* help = Assist().HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    QStringList bold;
    // Key names are the bold labels in the help window; each expected one must be among them.
    for (const QLabel* label : help->findChildren<QLabel*>()) {
        if (label->font().bold()) {
            bold << label->text();
        }
    }
    for (const char* key : {"Arrow keys", "Space, Enter", "Escape", "Ctrl+Z, Backspace", "Ctrl+Shift+Z, Ctrl+Y", "H",
                            "Shift+S", "Page Down, Page Up", "B", "F1"}) {
        EXPECT_TRUE(bold.contains(key)) << key;
    }
    // A second F1 brings up the same window.
    help->close();
    Key(*form, Qt::Key_F1);
    // The same pointer: the closed window is kept and shown again, not built anew.
    EXPECT_EQ(Assist().HelpWindow(), help);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(AssistTest, RedoAfterUndoingAPuzzleChangeMakesTheChangeAgain)
{
    const auto path = SolvePuzzle(*form->puzzles, 1);
    // One move on puzzle 1 before the change, so the undo can be seen to bring it back.
    Slide(path[0]);
    Key(*form, Qt::Key_PageDown);
    ASSERT_EQ(form->gameLevel(), 2);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(form->gameLevel(), 1);
    // Undo of the puzzle change restores puzzle 1 with its move.
    EXPECT_EQ(form->movedSteps(), 1);
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->gameLevel(), 2);
    // Redo switches again and starts level 2 with no moves.
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 2");
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(AssistTest, TheBoardHasTheKeysAgainOnceTheHelpOrTheBestsClose)
{
    struct TCase {
        const char* what;
        // Opens one window and returns it, or nullptr if it did not open.
        std::function<QWidget*()> open;
    };
    const TCase cases[] = {
        {"help", [this]() -> QWidget* {
             QTest::keyClick(form->ComboBox1, Qt::Key_F1);
             return Assist().HelpWindow();
         }},
        {"bests", [this]() -> QWidget* {
             Assist().OpenBests();
             return Assist().BestsWindow();
         }},
    };
    for (const TCase& c : cases) {
        form->activateWindow();
        // Each case needs the main window active again after the previous case's window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << c.what;
        // Opened while the puzzle list has the keys.
        form->ComboBox1->setFocus();
        ASSERT_EQ(form->focusWidget(), form->ComboBox1) << c.what;
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr) << c.what;
        ASSERT_TRUE(window->isVisible()) << c.what;
        window->close();
        // Waits up to 2000 ms for closing to hand focus to the board rather than back to the list.
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->focusWidget() == form->PaintBox1; }, 2000)) << c.what;
        // A key then plays on the board instead of switching the puzzle.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << c.what;
        // Sent to whatever has focus; in the list, Down would have changed the puzzle, so level 1
        // shows that the board took it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(form->gameLevel(), 1) << c.what;
    }
}
