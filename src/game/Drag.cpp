#include "game/main.h"

#include "model/Position.h"
#include "model/Release.h"

#include <algorithm>

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (solved) {
        return;
    }
    if (dragging) {
        // A second button while the block is held would grab again from the
        // block's unsnapped position with ranges of its old cell.
        if (button != dragButton && held.testFlag(dragButton)) {
            return;
        }
        // The button that grabbed the block is up again, but its release
        // went elsewhere: the old drag is over.
        CancelDrag();
    }
    dragContext.downX = x;
    dragContext.downY = y;
    dragX = x;
    dragY = y;
    grabbedBlock = nullptr;
    // Edges count as inside, so the line where two blocks touch goes to
    // the one listed first.
    const auto hit = std::find_if(board->Blocks.begin(), board->Blocks.end(), [x, y](const auto& block) {
        return block->Left <= x && x <= block->Right && block->Top <= y && y <= block->Bottom;
    });
    if (hit != board->Blocks.end()) {
        grabbedBlock = hit->get();
        grabbedBlock->BeginDrag();
        const char letter = grabbedBlock->Letter();
        const std::int32_t wide = grabbedBlock->CellsWide;
        const std::int32_t high = grabbedBlock->CellsHigh;
        rangeL = map->MoveRange(letter, 'L', wide, high);
        rangeR = map->MoveRange(letter, 'R', wide, high);
        rangeU = map->MoveRange(letter, 'U', wide, high);
        rangeD = map->MoveRange(letter, 'D', wide, high);
        dragging = true;
        dragButton = button;
    }
    dragContext.movableAxes = (rangeL > 0 || rangeR > 0 ? 1 : 0) + (rangeU > 0 || rangeD > 0 ? 1 : 0);
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (solved || !held.testFlag(Qt::LeftButton)) {
        return;
    }
    dragX = x;
    dragY = y;
    if (!dragging) {
        return;
    }
    const std::int32_t x0 = downX();
    const std::int32_t y0 = downY();
    if (dragX < x0 - CellSize * rangeL) {
        dragX = x0 - CellSize * rangeL;
    }
    if (dragX > x0 + CellSize * rangeR) {
        dragX = x0 + CellSize * rangeR;
    }
    if (dragY < y0 - CellSize * rangeU) {
        dragY = y0 - CellSize * rangeU;
    }
    if (dragY > y0 + CellSize * rangeD) {
        dragY = y0 + CellSize * rangeD;
    }
    TBlock& block = *grabbedBlock;
    block.DragTo(dragX, dragY);
    block.Erase(backImage->Canvas());
    // The erase may have cut into the hatch when the 2 x 2 block was over it.
    DrawLandingArea();
    DrawBlock(block);
    CopyToScreen();
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton button, Qt::MouseButtons, std::int32_t, std::int32_t)
{
    if (solved) {
        return;
    }
    // Only the release of the button that grabbed the block ends the drag;
    // the release point itself is not used, the last clamped position is.
    if (!dragging || button != dragButton) {
        return;
    }
    dragging = false;
    TBlock& block = *grabbedBlock;
    block.DragTo(dragX, dragY);

    const TRelease release =
        ReleaseBlock(block, block.Left, block.Top, {shiftX(), shiftY()}, board->ExitFirst());
    // The map has the last word: a move it does not allow (ranges gone stale
    // by an unusual sequence of buttons) puts the block back on its cell.
    const TPiece before = block;
    const bool committed = release.Move.Distance > 0 && CanApply(*map, before, release.Move, board->ExitFirst());
    if (committed) {
        block.Col = release.Target.Column;
        block.Row = release.Target.Row;
        solved = release.Won;
    }
    block.UpdatePosition();
    block.Erase(backImage->Canvas());
    DrawBlock(block);
    CopyToScreen();

    if (committed) {
        // The move is on the map and counted before the sound starts, so the
        // next press, whenever it comes, meets the board as it is drawn.
        TPiece moved = before;
        ApplyMove(*map, moved, release.Move, board->ExitFirst());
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
    if (!dragging) {
        return;
    }
    dragging = false;
    TBlock& block = *grabbedBlock;
    // Erase where the block was last drawn, then show it on its own cell.
    block.PrevRect = {block.Left, block.Top, block.Right + 1, block.Bottom + 1};
    block.UpdatePosition();
    block.Erase(backImage->Canvas());
    DrawLandingArea();
    DrawBlock(block);
    CopyToScreen();
}
