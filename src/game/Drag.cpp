#include "game/main.h"

// The board's mouse handlers: the drag controller turns the pointer into a
// move and hands it to the game; the window draws what the game reports.

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    PaintBox1->setFocus();
    if (solved() || drag.IgnoresPress(button, held)) {
        return;
    }
    // The button that grabbed a block may have gone up where the board did
    // not hear it: that drag is over.
    CancelDrag();
    drag.Press(button, x, y, *board, map());
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (solved()) {
        return;
    }
    if (const TBlock* moved = drag.Move(held, x, y)) {
        renderer->ShowMovingBlock(*moved, *board, options.blockStyle);
    }
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton button, Qt::MouseButtons, std::int32_t, std::int32_t)
{
    if (solved()) {
        return;
    }
    const TDragRelease ended = drag.Release(button, *board);
    if (ended.Block == nullptr) {
        return;
    }
    // The game has the last word: a move it does not allow (ranges gone
    // stale by an unusual sequence of buttons) puts the block back on its
    // cell, as does a release on the cell it came from.
    if (ended.Release.Move.Distance <= 0 || !game->Apply(ended.Release.Move)) {
        ShowSettled(*ended.Block);
    }
}

void TForm1::CancelDrag()
{
    if (const TBlock* restored = drag.Cancel()) {
        renderer->ShowMovingBlock(*restored, *board, options.blockStyle);
    }
}

void TForm1::ShowCarried(char letter, std::int32_t col, std::int32_t row)
{
    if (TBlock* block = BlockOf(letter)) {
        block->ShowAt(col, row);
        renderer->ShowMovingBlock(*block, *board, options.blockStyle);
    }
}
