#include "AssistTestSupport.h"

// A stretch of a shortest solution in which the 2 x 2 block moves at least
// twice before the winning move.
static std::pair<std::int32_t, std::vector<TMove>> StretchMovingTheSquareTwice(TForm1& form)
{
    for (std::int32_t number = 1; number <= TPuzzles::Count; ++number) {
        const auto path = SolvePuzzle(*form.puzzles, number);
        const char square = [&] {
            for (const auto& line : form.puzzles->Puzzle(number)) {
                const auto fields = SplitPuzzleLine(line);
                if (fields.size() == 5 && fields[3] == "2" && fields[4] == "2") {
                    return fields[0][0];
                }
            }
            return '?';
        }();
        std::int32_t squareMoves = 0;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            squareMoves += path[i].Letter == square ? 1 : 0;
            if (squareMoves == 2) {
                return {number, std::vector<TMove>(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i) + 1)};
            }
        }
    }
    return {0, {}};
}

class UndoTest : public AssistTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(UndoTest, UndoAndRedoBringBackEveryPositionToThePixel)
{
    form->options.blockStyle = GetParam();
    const auto [number, stretch] = StretchMovingTheSquareTwice(*form);
    ASSERT_NE(number, 0) << "no solution moves the 2 x 2 block twice";
    SelectPuzzle(number);
    std::vector<TGameState> states{Capture(*form)};
    for (const TMove& move : stretch) {
        Slide(move);
        states.push_back(Capture(*form));
    }
    ASSERT_EQ(form->movedSteps(), static_cast<std::int32_t>(stretch.size()));

    sound.played.clear();
    for (std::size_t i = stretch.size(); i > 0; --i) {
        if (i % 2 == 0) {
            Key(*form, Qt::Key_Z, Qt::ControlModifier);
        } else {
            Key(*form, Qt::Key_Backspace);
        }
        ASSERT_EQ(Capture(*form), states[i - 1]) << "undo back to move " << i - 1;
        ASSERT_EQ(sound.played.size(), stretch.size() - i + 1);
        // The move sound is heard with the position already taken back.
        EXPECT_EQ(sound.played.back().wav, MoveClip());
        EXPECT_EQ(sound.played.back().screen, states[i - 1].screen);
    }
    // Nothing before the first move.
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Capture(*form), states[0]);
    EXPECT_EQ(sound.played.size(), stretch.size());

    for (std::size_t i = 1; i <= stretch.size(); ++i) {
        if (i % 2 == 0) {
            Key(*form, Qt::Key_Y, Qt::ControlModifier);
        } else {
            Key(*form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        ASSERT_EQ(Capture(*form), states[i]) << "redo to move " << i;
    }
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Capture(*form), states.back());
    if (GetParam() == 1) {
        EXPECT_TRUE(Consistent(*form));
    }
}

INSTANTIATE_TEST_SUITE_P(ColoursAndPictures, UndoTest, ::testing::Values(1, 0));

TEST_F(AssistTest, HistoryBelongsToTheGameInProgressAndEndsAtTheWin)
{
    const auto path = SolvePuzzle(*form->puzzles, 1);
    Slide(path[0]);
    Slide(path[1]);
    const TGameState afterTwo = Capture(*form);
    Key(*form, Qt::Key_Backspace);
    // A new move of the player's own drops what could be made again.
    Slide(path[1]);
    ASSERT_EQ(Capture(*form), afterTwo);
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Capture(*form), afterTwo);

    // Undo walks back through moves dragged, then nothing is left.
    Key(*form, Qt::Key_Backspace);
    Key(*form, Qt::Key_Backspace);
    EXPECT_EQ(form->movedSteps(), 0);
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->movedSteps(), 1);

    // A restart starts with an empty history.
    form->btReset->click();
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->movedSteps(), 0);

    // Undo right after a puzzle switch brings back the game that was left,
    // its move and count with it.
    Slide(path[0]);
    const TGameState left = Capture(*form);
    Key(*form, Qt::Key_PageDown);
    ASSERT_EQ(form->gameLevel(), 2);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 1");
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 1");
    EXPECT_EQ(Capture(*form), left);
    EXPECT_TRUE(Consistent(*form));

    // Once a move is made in the new puzzle, the way back is gone.
    Key(*form, Qt::Key_PageDown);
    const auto second = SolvePuzzle(*form->puzzles, 2);
    Slide(second[0]);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    const TGameState fresh = Capture(*form);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->gameLevel(), 2);
    EXPECT_EQ(Capture(*form), fresh);

    // After the win nothing can be taken back.
    Key(*form, Qt::Key_PageUp);
    for (const TMove& move : path) {
        Slide(move);
    }
    ASSERT_TRUE(form->solved());
    ASSERT_EQ(form->winDialogs, std::vector<std::int32_t>{10});
    const TGameState won = Capture(*form);
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    Key(*form, Qt::Key_Backspace);
    EXPECT_EQ(Capture(*form), won);
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
}

TEST_F(AssistTest, UndoDuringADragPutsTheBlockBackFirst)
{
    const auto path = SolvePuzzle(*form->puzzles, 1);
    Slide(path[0]);
    const TGameState before = [&] {
        Key(*form, Qt::Key_Backspace);
        return Capture(*form);
    }();
    Key(*form, Qt::Key_Y, Qt::ControlModifier);
    // Grab a block and hold it half a cell away, then take back.
    TBlock* block = FindBlock(*form, path[1].Letter);
    const std::int32_t x = (block->Left + block->Right) / 2;
    const std::int32_t y = (block->Top + block->Bottom) / 2;
    mouse->Press(x, y);
    mouse->Move(x + 13, y + 13);
    Key(*form, Qt::Key_Backspace);
    EXPECT_FALSE(form->Dragging());
    EXPECT_EQ(Capture(*form), before);
    mouse->Release(x + 13, y + 13);
    EXPECT_EQ(Capture(*form), before);
}
