#include "game/KeyboardPlay.h"

#include "game/main.h"

#include <algorithm>

bool TKeyboardPlay::Carrying() const
{
    // A lost focus or a mouse press may have ended the drag under us.
    return carrying && form.Dragging();
}

bool TKeyboardPlay::Arrow(std::int32_t dx, std::int32_t dy)
{
    if (!shown) {
        shown = true;
        return true;
    }
    if (!Carrying()) {
        carrying = false;
        column = std::clamp(column + dx, 0, 3);
        row = std::clamp(row + dy, 0, 4);
        return true;
    }
    const char wanted = dx != 0 ? 'H' : 'V';
    if (axis != 0 && axis != wanted) {
        return false;
    }
    // A step the block's range does not allow is not sent at all: the first
    // pointer move of a grab fixes the drag's axis, and a blocked arrow must
    // not fix it.
    const std::int32_t x = std::clamp(pointerX + CellSize * dx, form.downX() - CellSize * form.rangeL(),
                                      form.downX() + CellSize * form.rangeR());
    const std::int32_t y = std::clamp(pointerY + CellSize * dy, form.downY() - CellSize * form.rangeU(),
                                      form.downY() + CellSize * form.rangeD());
    if (x == pointerX && y == pointerY) {
        return false;
    }
    form.PaintBox1MouseMove(Qt::LeftButton, x, y);
    pointerX = form.dragX();
    pointerY = form.dragY();
    axis = wanted;
    FollowPointer();
    return true;
}

bool TKeyboardPlay::PickUpOrPutDown()
{
    if (!shown || form.solved()) {
        return false;
    }
    if (Carrying()) {
        carrying = false;
        form.PaintBox1MouseUp(Qt::LeftButton, Qt::NoButton, pointerX, pointerY);
        FollowPointer();
        return true;
    }
    if (form.Dragging()) {
        return false;
    }
    pointerX = form.shiftX() + CellSize * column + CellSize / 2;
    pointerY = form.shiftY() + CellSize * row + CellSize / 2;
    const bool blockThere = std::any_of(form.board->Blocks.begin(), form.board->Blocks.end(), [this](const auto& b) {
        return b->Left <= pointerX && pointerX <= b->Right && b->Top <= pointerY && pointerY <= b->Bottom;
    });
    if (!blockThere) {
        return false;
    }
    form.PaintBox1MouseDown(Qt::LeftButton, Qt::LeftButton, pointerX, pointerY);
    carrying = form.Dragging();
    axis = 0;
    return carrying;
}

bool TKeyboardPlay::PutBackOrHide()
{
    if (Carrying()) {
        carrying = false;
        form.CancelDrag();
        pointerX = form.downX();
        pointerY = form.downY();
        FollowPointer();
        return true;
    }
    carrying = false;
    const bool wasShown = shown;
    shown = false;
    return wasShown;
}

void TKeyboardPlay::Stop()
{
    if (Carrying()) {
        form.CancelDrag();
    }
    carrying = false;
    shown = false;
}

void TKeyboardPlay::FollowPointer()
{
    // The 2 x 2 block may have been carried out to the landing area; the
    // cursor stays on the board.
    column = std::clamp((pointerX - form.shiftX()) / CellSize, 0, 3);
    row = std::clamp((pointerY - form.shiftY()) / CellSize, 0, 4);
}

QRect TKeyboardPlay::Outline() const
{
    if (Carrying() && form.grabbedBlock() != nullptr) {
        const TBlock& block = *form.grabbedBlock();
        return QRect(block.Left, block.Top, block.Right - block.Left, block.Bottom - block.Top);
    }
    return QRect(form.shiftX() + CellSize * column, form.shiftY() + CellSize * row, CellSize, CellSize);
}
