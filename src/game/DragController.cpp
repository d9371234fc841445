#include "game/DragController.h"

#include <algorithm>

void TDragController::Press(Qt::MouseButton button, std::int32_t x, std::int32_t y, TBoard& board, const TMap& map)
{
    dragContext.downX = x;
    dragContext.downY = y;
    dragX = x;
    dragY = y;
    grabbedBlock = nullptr;
    // Edges count as inside, so the line where two blocks touch goes to
    // the one listed first.
    const auto hit = std::find_if(board.Blocks.begin(), board.Blocks.end(), [x, y](const auto& block) {
        return block->Left <= x && x <= block->Right && block->Top <= y && y <= block->Bottom;
    });
    if (hit != board.Blocks.end()) {
        grabbedBlock = hit->get();
        grabbedBlock->BeginDrag();
        const char letter = grabbedBlock->Letter();
        const std::int32_t wide = grabbedBlock->CellsWide;
        const std::int32_t high = grabbedBlock->CellsHigh;
        rangeL = map.MoveRange(letter, 'L', wide, high);
        rangeR = map.MoveRange(letter, 'R', wide, high);
        rangeU = map.MoveRange(letter, 'U', wide, high);
        rangeD = map.MoveRange(letter, 'D', wide, high);
        dragging = true;
        dragButton = button;
    }
    dragContext.movableAxes = (rangeL > 0 || rangeR > 0 ? 1 : 0) + (rangeU > 0 || rangeD > 0 ? 1 : 0);
}

TBlock* TDragController::Move(Qt::MouseButtons held, std::int32_t x, std::int32_t y)
{
    if (!held.testFlag(Qt::LeftButton)) {
        return nullptr;
    }
    dragX = x;
    dragY = y;
    if (!dragging) {
        return nullptr;
    }
    const std::int32_t x0 = dragContext.downX;
    const std::int32_t y0 = dragContext.downY;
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
    grabbedBlock->DragTo(dragX, dragY);
    return grabbedBlock;
}

TDragRelease TDragController::Release(Qt::MouseButton button, const TBoard& board)
{
    // Only the release of the button that grabbed the block ends the drag;
    // the release point itself is not used, the last clamped position is.
    if (!dragging || button != dragButton) {
        return {};
    }
    dragging = false;
    TBlock& block = *grabbedBlock;
    block.DragTo(dragX, dragY);
    return {&block, ReleaseBlock(block, block.Left, block.Top, {dragContext.shiftX, dragContext.shiftY},
                                 board.ExitFirst())};
}

TBlock* TDragController::Cancel()
{
    if (!dragging) {
        return nullptr;
    }
    dragging = false;
    TBlock& block = *grabbedBlock;
    // Erase where the block was last drawn, then show it on its own cell.
    block.PrevRect = {block.Left, block.Top, block.Right + 1, block.Bottom + 1};
    block.UpdatePosition();
    return &block;
}

void TDragController::Reset()
{
    grabbedBlock = nullptr;
    dragging = false;
}
