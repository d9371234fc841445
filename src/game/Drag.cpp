#include "game/main.h"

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

    std::int32_t column = 0;
    std::int32_t row = 0;
    bool placed = false;
    if (block.CellsWide == 2 && block.CellsHigh == 2) {
        const std::int32_t first = board->ExitFirst();
        if (block.Left < shiftX()) {
            column = 1;
            row = first + 4;
            placed = true;
        } else if (block.Left > board->Frame.Right - 80) {
            column = 9;
            row = first + 4;
            placed = true;
        } else if (block.Top < shiftY()) {
            column = first + 4;
            row = 1;
            placed = true;
        } else if (block.Top > board->Frame.Bottom - 80) {
            column = first + 4;
            row = 10;
            placed = true;
        }
        solved = placed;
    }
    if (!placed) {
        // Half a cell rounds toward the larger index.
        column = (block.Left - shiftX() + 20) / CellSize + 4;
        row = (block.Top - shiftY() + 20) / CellSize + 4;
    }

    char direction = '?';
    std::int32_t distance = 0;
    if (column != block.Col) {
        direction = column > block.Col ? 'R' : 'L';
        distance = std::abs(column - block.Col);
    } else if (row != block.Row) {
        direction = row > block.Row ? 'D' : 'U';
        distance = std::abs(row - block.Row);
    }

    block.Col = column;
    block.Row = row;
    block.UpdatePosition();
    block.Erase(backImage->Canvas());
    DrawBlock(block);
    CopyToScreen();

    if (distance > 0) {
        // The move is on the map and counted before the sound starts, so the
        // next press, whenever it comes, meets the board as it is drawn.
        map->MoveBlock(block.Letter(), direction, distance, block.CellsWide, block.CellsHigh);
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
