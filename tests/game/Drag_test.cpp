/*
 * Drives the GameTest window with mouse events on PaintBox1 and checks dragging against the puzzle
 * 1 layout below. The pointer is clamped to a block's free range, and the first movement fixes the
 * axis of a block free both ways. Release snaps to the nearest cell and counts one move with one
 * sound. Presses on shared edges pick one block, and presses off the blocks pick none. Odd button
 * sequences, deactivation, restarts and puzzle switches must leave map, blocks and screen
 * agreeing.
 */
#include "GameTestSupport.h"

#include <QEvent>

// Puzzle 1 at the start, board origin (136, 129):
//   A B C D
//   E F F G
//   E F F G
//   H H I I
//   . J J .
// J can slide one cell left or right and nothing else.

TEST_F(GameTest, GrabbedBlockFollowsThePointerOnlyWithinItsRange)
{
    TBlock* j = FindBlock(*form, 'J');
    // Cells are 40 pixels and the origin is column 4, so J in column 5 starts at 136 + 40 = 176;
    // its centre is (216, 309).
    ASSERT_EQ(j->Left, 176);
    mouse->Press(216, 309);
    ASSERT_EQ(form->grabbedBlock(), j);
    EXPECT_EQ(form->rangeL(), 1);
    EXPECT_EQ(form->rangeR(), 1);
    EXPECT_EQ(form->rangeU(), 0);
    EXPECT_EQ(form->rangeD(), 0);
    EXPECT_EQ(form->movableAxes(), 1);

    // Inside its range the block follows the pointer pixel for pixel.
    mouse->Move(216 + 13, 309);
    EXPECT_EQ(j->Left, 176 + 13);
    mouse->Move(216 + 300, 309 - 100);
    // A move far past the range clamps the drag point itself to one cell right of the press, 216 +
    // 40, and drops the vertical part because rangeU and rangeD are 0.
    EXPECT_EQ(form->dragX(), 216 + 40);
    EXPECT_EQ(form->dragY(), 309);
    EXPECT_EQ(j->Left, 216);
    EXPECT_EQ(j->Top, 289);
    // Far the other way stops one cell left, at the origin 136.
    mouse->Move(-50, 600);
    EXPECT_EQ(j->Left, 136);
    EXPECT_EQ(j->Top, 289);
    // The screen shows the block where it is dragged, not on its cell.
    EXPECT_EQ(form->PaintBox1->Surface().pixel(140, 300) | 0xff000000u, j->Color);
    EXPECT_EQ(form->PaintBox1->Surface(), form->backImage->Image());
    // The map keeps J on (5, 8) until the drag is released.
    EXPECT_EQ(form->map().Cell(5, 8), 'J');
}

TEST_F(GameTest, BlockFreeOnlyToTheRightStopsAfterItsRangeAndCountsOneMove)
{
    // After J moves one cell left to column 4, it is free 0 cells left and 2 right, and its centre
    // is (156, 309).
    Drag('J', -40, 0);
    ASSERT_EQ(form->movedSteps(), 1);
    TBlock* j = FindBlock(*form, 'J');
    mouse->Press(156, 309);
    EXPECT_EQ(form->rangeL(), 0);
    EXPECT_EQ(form->rangeR(), 2);
    mouse->Move(100, 250);
    EXPECT_EQ(j->Left, 136);
    EXPECT_EQ(j->Top, 289);
    mouse->Move(156 + 500, 309 + 50);
    // A pointer 500 pixels right stops two cells along, at 136 + 80.
    EXPECT_EQ(j->Left, 136 + 80);
    EXPECT_EQ(j->Top, 289);
    mouse->Release(156 + 500, 309 + 50);

    // Crossing two cells in one drag commits column 6 but counts a single move, making 2 in all
    // with one sound each.
    EXPECT_EQ(j->Col, 6);
    EXPECT_EQ(form->movedSteps(), 2);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 2");
    EXPECT_EQ(sound.played.size(), 2u);
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(GameTest, SnapRoundsHalfACellTowardTheLargerIndex)
{
    struct Case {
        std::int32_t dx;
        std::int32_t dy;
        std::int32_t columnChange;
        std::int32_t rowChange;
    };
    // J is free one cell left and right; after J moves left, I is free one cell down.
    const Case horizontal[] = {{19, 0, 0, 0}, {20, 0, 1, 0}, {-20, 0, 0, 0}, {-21, 0, -1, 0}};
    for (const Case& c : horizontal) {
        // Each case restarts the puzzle and clears recorded sounds so the counts start from zero.
        form->btResetClick();
        sound.played.clear();
        Drag('J', c.dx, c.dy);
        const TBlock* j = FindBlock(*form, 'J');
        const bool moved = c.columnChange != 0;
        EXPECT_EQ(j->Col, 5 + c.columnChange) << c.dx;
        EXPECT_EQ(form->movedSteps(), moved ? 1 : 0) << c.dx;
        EXPECT_EQ(sound.played.size(), moved ? 1u : 0u) << c.dx;
        EXPECT_TRUE(Consistent(*form)) << c.dx;
    }
    const Case vertical[] = {{0, 19, 0, 0}, {0, 20, 0, 1}};
    for (const Case& c : vertical) {
        form->btResetClick();
        Drag('J', -40, 0);
        Drag('I', c.dx, c.dy);
        EXPECT_EQ(FindBlock(*form, 'I')->Row, 7 + c.rowChange) << c.dy;
        EXPECT_EQ(form->movedSteps(), 1 + c.rowChange) << c.dy;
        EXPECT_TRUE(Consistent(*form)) << c.dy;
    }
}

TEST_F(GameTest, FirstMovementLocksTheAxisOfABlockFreeBothWays)
{
    struct Case {
        std::int32_t firstX;
        std::int32_t firstY;
        std::int32_t thenX;
        std::int32_t thenY;
        char axis;
        std::int32_t leftChange;
        std::int32_t topChange;
    };
    // Both cases press 20, 20 inside H. A first step of (5, 3) is wider than high and locks H
    // horizontally, so (6, 30) moves it 6 across and not down. A tie of (4, 4) locks it
    // vertically.
    const Case cases[] = {
        {5, 3, 6, 30, 'H', 6, 0},
        {4, 4, 30, 6, 'V', 0, 6},
    };
    for (const Case& c : cases) {
        SelectPuzzle(6);
        // H moves to the empty corner, from where it is free right and down.
        Drag('H', -40, 0);
        TBlock* h = FindBlock(*form, 'H');
        const std::int32_t left = h->Left;
        const std::int32_t top = h->Top;
        const std::int32_t x = left + 20;
        const std::int32_t y = top + 20;
        mouse->Press(x, y);
        ASSERT_EQ(form->movableAxes(), 2);
        mouse->Move(x + c.firstX, y + c.firstY);
        EXPECT_EQ(h->Axis, c.axis);
        mouse->Move(x + c.thenX, y + c.thenY);
        EXPECT_EQ(h->Left, left + c.leftChange) << c.axis;
        EXPECT_EQ(h->Top, top + c.topChange) << c.axis;
        // Six pixels is under half a cell, so H stays put and the count keeps only the 1 from the
        // first drag.
        mouse->Release(x + c.thenX, y + c.thenY);
        EXPECT_EQ(form->movedSteps(), 1);
        EXPECT_TRUE(Consistent(*form));
    }
}

TEST_F(GameTest, ReleasesThatLeaveTheBlockInItsCellCommitNothing)
{
    struct Case {
        const char* what;
        Qt::MouseButton button;
        std::int32_t dx;
    };
    // Dragging back within the cell, dragging with the right or middle button, and a plain click
    // must all leave J in column 5 with no move, no status change and no sound.
    const Case cases[] = {
        {"left drag back to its cell", Qt::LeftButton, 10},
        {"right drag", Qt::RightButton, 60},
        {"middle drag", Qt::MiddleButton, -60},
        {"click", Qt::LeftButton, 0},
    };
    for (const Case& c : cases) {
        form->btResetClick();
        sound.played.clear();
        mouse->Press(216, 309, c.button);
        mouse->Move(216 + c.dx, 309);
        mouse->Release(216 + c.dx, 309, c.button);
        EXPECT_EQ(FindBlock(*form, 'J')->Col, 5) << c.what;
        EXPECT_EQ(form->movedSteps(), 0) << c.what;
        EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0") << c.what;
        EXPECT_TRUE(sound.played.empty()) << c.what;
        EXPECT_TRUE(Consistent(*form)) << c.what;
    }
}

TEST_F(GameTest, PressOutsideEveryBlockGrabsNothing)
{
    struct Case {
        const char* what;
        std::int32_t x;
        std::int32_t y;
    };
    // (150, 300) is the empty cell left of J. x 132 lies left of the origin 136, and y 333 lies
    // below J's bottom at 329. The last two points are off the board.
    const Case cases[] = {
        {"empty cell", 150, 300},
        {"left wall", 132, 200},
        {"bottom wall", 250, 333},
        {"outside the board", 20, 20},
        {"landing area", 200, 50},
    };
    // copy() keeps a separate image, so later drawing cannot change the one compared against.
    const QImage before = form->backImage->Image().copy();
    for (const Case& c : cases) {
        mouse->Press(c.x, c.y);
        EXPECT_EQ(form->grabbedBlock(), nullptr) << c.what;
        EXPECT_FALSE(form->Dragging()) << c.what;
        // Moving onto J and releasing there must not turn the failed press into a drag.
        mouse->Move(c.x + 40, c.y);
        mouse->Move(216, 309);
        mouse->Release(216, 309);
        EXPECT_EQ(form->movedSteps(), 0) << c.what;
        EXPECT_TRUE(sound.played.empty()) << c.what;
        EXPECT_EQ(form->backImage->Image(), before) << c.what;
        EXPECT_TRUE(Consistent(*form)) << c.what;
    }
}

TEST_F(GameTest, PressOnATouchingEdgeTakesTheEarlierBlock)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        char letter;
    };
    // x 176 is both A's right edge and B's left edge, and y 289 is both H's bottom and J's top.
    // The block earlier in the alphabet wins, while a pixel either side of 176 picks the block it
    // lies in.
    const Case cases[] = {
        {176, 150, 'A'}, // A | B
        {150, 169, 'A'}, // A over E
        {200, 169, 'B'}, // B over F
        {256, 200, 'F'}, // F | G
        {176, 289, 'H'}, // H over J, corner of E and F above
        {175, 150, 'A'},
        {177, 150, 'B'},
    };
    for (const Case& c : cases) {
        mouse->Press(c.x, c.y);
        ASSERT_NE(form->grabbedBlock(), nullptr) << c.x << "," << c.y;
        EXPECT_EQ(form->grabbedBlock()->Letter(), c.letter) << c.x << "," << c.y;
        mouse->Release(c.x, c.y);
    }
    EXPECT_TRUE(Consistent(*form));
}

// Event sequences the plain handlers leave open: a second button, a press
// during a drag, a drag whose release never comes.
TEST_F(GameTest, OddEventSequencesNeverBreakThePosition)
{
    // Lose lifts a button without any event reaching the board; Deactivate sends a window
    // deactivation; Hide hides and reshows the window.
    enum Kind { Press, Move, Release, Lose, Deactivate, Hide };
    struct Step {
        Kind kind;
        std::int32_t x;
        std::int32_t y;
        Qt::MouseButton button;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // J's expected column and the expected move count once the sequence and a forced release
        // of held buttons are done.
        std::int32_t jColumn;
        std::int32_t moves;
    };
    const auto L = Qt::LeftButton;
    const auto R = Qt::RightButton;
    // Deactivation, hiding and lost releases end a drag without committing it, although the later
    // release at 246 is 30 pixels, over half a cell, along. A second button neither ends nor
    // restarts a left drag, which still commits where the left button lets go: 216 to 180 gives
    // column 4.
    const Case cases[] = {
        {"window deactivated in mid-drag", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Deactivate, 0, 0, L}, {Release, 246, 309, L}}, 5, 0},
        {"window hidden in mid-drag", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Hide, 0, 0, L}, {Release, 246, 309, L}}, 5, 0},
        {"moves after a lost drag", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Deactivate, 0, 0, L}, {Move, 300, 309, L}, {Release, 300, 309, L}}, 5, 0},
        {"second button pressed and released in mid-drag", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Press, 246, 309, R}, {Release, 246, 309, R}, {Move, 180, 309, L}, {Release, 180, 309, L}}, 4, 1},
        {"press on another block in mid-drag", {{Press, 216, 309, L}, {Move, 250, 309, L}, {Press, 150, 150, R}, {Move, 250, 309, L}, {Release, 150, 150, R}, {Release, 250, 309, L}}, 6, 1},
        {"first button released before the second", {{Press, 216, 309, L}, {Move, 250, 309, L}, {Press, 250, 309, R}, {Release, 250, 309, L}, {Move, 180, 309, L}, {Release, 180, 309, R}}, 6, 1},
        {"right grab moved by the left button", {{Press, 216, 309, R}, {Press, 216, 309, L}, {Move, 250, 309, L}, {Release, 250, 309, L}, {Release, 250, 309, R}}, 6, 1},
        {"press on an empty cell in mid-drag", {{Press, 216, 309, L}, {Move, 250, 309, L}, {Press, 150, 300, R}, {Release, 150, 300, R}, {Release, 250, 309, L}}, 6, 1},
        {"release lost, then a new press on the block", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Lose, 0, 0, L}, {Press, 216, 309, L}, {Move, 180, 309, L}, {Release, 180, 309, L}}, 4, 1},
        {"release lost, then a press elsewhere", {{Press, 216, 309, L}, {Move, 246, 309, L}, {Lose, 0, 0, L}, {Press, 20, 20, L}, {Release, 20, 20, L}}, 5, 0},
        {"right release lost, then a left press", {{Press, 216, 309, R}, {Lose, 0, 0, R}, {Press, 216, 309, L}, {Move, 250, 309, L}, {Release, 250, 309, L}}, 6, 1},
        {"release without a press", {{Release, 250, 309, L}, {Move, 250, 309, L}, {Release, 250, 309, L}}, 5, 0},
        {"two drags in a row", {{Press, 216, 309, L}, {Move, 250, 309, L}, {Release, 250, 309, L}, {Press, 256, 309, L}, {Move, 200, 309, L}, {Release, 200, 309, L}}, 5, 2},
    };
    for (const Case& c : cases) {
        form->btResetClick();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Press: mouse->Press(s.x, s.y, s.button); break;
            case Move: mouse->Move(s.x, s.y); break;
            case Release: mouse->Release(s.x, s.y, s.button); break;
            case Lose: mouse->Lose(s.button); break;
            case Deactivate: {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(form.get(), &deactivate);
                break;
            }
            case Hide:
                form->hide();
                form->show();
                break;
            }
        }
        // ReleaseAll lets go of whatever the test mouse still holds at its last point, so every
        // case ends with no button down before the checks.
        mouse->ReleaseAll();
        EXPECT_FALSE(form->Dragging()) << c.what;
        EXPECT_EQ(FindBlock(*form, 'J')->Col, c.jColumn) << c.what;
        EXPECT_EQ(form->movedSteps(), c.moves) << c.what;
        EXPECT_TRUE(Consistent(*form)) << c.what;
    }
}

TEST_F(GameTest, RestartOrPuzzleSwitchInMidDragDropsTheDrag)
{
    mouse->Press(216, 309);
    mouse->Move(240, 309);
    // Restarting mid-drag drops the grab, so the later move and release at 250 neither move J nor
    // count.
    form->btResetClick();
    EXPECT_EQ(form->grabbedBlock(), nullptr);
    mouse->Move(250, 309);
    mouse->Release(250, 309);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_TRUE(Consistent(*form));

    mouse->Press(216, 309);
    mouse->Move(240, 309);
    // Switching to puzzle 9 mid-drag must likewise discard the drag.
    SelectPuzzle(9);
    mouse->Move(250, 309);
    mouse->Release(250, 309);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_TRUE(Consistent(*form));
}
