#include "game/main.h"

#include "model/Position.h"

// The board's mouse handlers: the drag controller turns the pointer into a
// move, the rules core applies it, the window counts and draws.

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (solved || drag.IgnoresPress(button, held)) {
        return;
    }
    // The button that grabbed a block may have gone up where the board did
    // not hear it: that drag is over.
    CancelDrag();
    drag.Press(button, x, y, *board, *map);
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (solved) {
        return;
    }
    if (const TBlock* moved = drag.Move(held, x, y)) {
        renderer->ShowMovingBlock(*moved, *board, options.blockStyle);
    }
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton button, Qt::MouseButtons, std::int32_t, std::int32_t)
{
    if (solved) {
        return;
    }
    const TDragRelease ended = drag.Release(button, *board);
    if (ended.Block == nullptr) {
        return;
    }
    TBlock& block = *ended.Block;
    const TRelease& release = ended.Release;
    // The map has the last word: a move it does not allow (ranges gone stale
    // by an unusual sequence of buttons) puts the block back on its cell.
    // The move is on the map and counted before the sound starts, so the
    // next press, whenever it comes, meets the board as it is drawn.
    const bool committed =
        release.Move.Distance > 0 && ApplyMove(*map, block, release.Move, board->ExitFirst());
    solved = committed && release.Won;
    block.UpdatePosition();
    renderer->ShowSettledBlock(block, options.blockStyle);
    if (committed) {
        ++movedSteps;
        ShowMoves();
        PlaySound(moveSound);
    }
    if (solved) {
        WinGame();
    }
}

void TForm1::CancelDrag()
{
    if (const TBlock* restored = drag.Cancel()) {
        renderer->ShowMovingBlock(*restored, *board, options.blockStyle);
    }
}
