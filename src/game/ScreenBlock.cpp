/*
 * Places, drags and paints a block's pixel rectangle. PlaceAt turns a map cell into pixels from
 * the context's shift and CellSize. DragTo follows the pointer from the grab offset set by
 * BeginDrag, and locks to one axis when the block can move on two. Each move first saves the old
 * rectangle in PrevRect, so Erase can clear where the block was drawn. The context is held by
 * reference and read at every call, so it must outlive the block.
 */
#include "game/ScreenBlock.h"

#include <cstdlib>

QRgb BlockColor(char letter)
{
    // Colours for A to J, in order, indexed by letter - 'A'.
    static constexpr QRgb colors[10] = {
        0xffffff00u, // A yellow
        0xffff0000u, // B red
        0xff008000u, // C green
        0xff0000ffu, // D blue
        0xff800080u, // E purple
        0xff00ff00u, // F lime
        0xff800000u, // G maroon
        0xff008080u, // H teal
        0xffff00ffu, // I fuchsia
        0xff000080u, // J navy
    };
    if (letter < 'A' || letter > 'J') {
        return 0xff000000u;
    }
    return colors[letter - 'A'];
}

TBlock::TBlock(const TDragContext& dragContext, char blockLetter, std::int32_t wide, std::int32_t high,
               std::int32_t col, std::int32_t row)
    : TPiece(blockLetter, wide, high, col, row), context(dragContext)
{
    UpdatePosition();
}

void TBlock::UpdatePosition()
{
    PlaceAt(Col, Row);
}

void TBlock::ShowAt(std::int32_t col, std::int32_t row)
{
    // Saved before PlaceAt overwrites Left to Bottom, so that Erase clears the spot where the
    // block was last drawn.
    PrevRect = {Left, Top, Wrap32(std::int64_t{Right} + 1), Wrap32(std::int64_t{Bottom} + 1)};
    PlaceAt(col, row);
}

void TBlock::PlaceAt(std::int64_t col, std::int64_t row)
{
    // A block at column BoardLeft + 2 starts 2 * CellSize pixels right of shiftX; the sums are
    // done in 64 bits before being wrapped to 32.
    Left = Wrap32(std::int64_t{context.shiftX} + CellSize * (col - BoardLeft));
    Top = Wrap32(std::int64_t{context.shiftY} + CellSize * (row - BoardTop));
    Right = Wrap32(std::int64_t{Left} + std::int64_t{CellSize} * CellsWide);
    Bottom = Wrap32(std::int64_t{Top} + std::int64_t{CellSize} * CellsHigh);
}

void TBlock::BeginDrag()
{
    // The offset from the block's corner to the press point, which keeps that same point of the
    // block under the pointer during the drag.
    GrabX = Wrap32(std::int64_t{context.downX} - Left);
    GrabY = Wrap32(std::int64_t{context.downY} - Top);
    // The axis stays undecided until the first DragTo.
    Axis = 'U';
}

void TBlock::DragTo(std::int32_t x, std::int32_t y)
{
    PrevRect = {Left, Top, Wrap32(std::int64_t{Right} + 1), Wrap32(std::int64_t{Bottom} + 1)};
    // With fewer than two movable axes, both coordinates follow the pointer.
    if (context.movableAxes < 2) {
        Left = Wrap32(std::int64_t{x} - GrabX);
        Top = Wrap32(std::int64_t{y} - GrabY);
    } else {
        if (Axis == 'U') {
            // The axis is chosen once per drag, from the distance to the press point: a move of 7
            // to the right and 3 down gives 'H', and after that only Left follows. A tie gives
            // 'V'.
            const std::int64_t dx = std::abs(std::int64_t{x} - context.downX);
            const std::int64_t dy = std::abs(std::int64_t{y} - context.downY);
            Axis = dx > dy ? 'H' : 'V';
        }
        if (Axis == 'H') {
            Left = Wrap32(std::int64_t{x} - GrabX);
        } else {
            Top = Wrap32(std::int64_t{y} - GrabY);
        }
    }
    Right = Wrap32(std::int64_t{Left} + std::int64_t{CellSize} * CellsWide);
    Bottom = Wrap32(std::int64_t{Top} + std::int64_t{CellSize} * CellsHigh);
}

void TBlock::Erase(TCanvas& canvas) const
{
    // The pen takes the background colour as well, so the old rectangle's edge is cleared too.
    canvas.Pen.Width = 1;
    canvas.Pen.Color = BackgroundColor;
    canvas.Brush.Color = BackgroundColor;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Rectangle(PrevRect.Left, PrevRect.Top, PrevRect.Right, PrevRect.Bottom);
}

void TBlock::DrawColor(TCanvas& canvas) const
{
    canvas.Pen.Width = 1;
    // With a clear pen, only the fill is drawn, with no outline.
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = Color;
    canvas.Rectangle(Left, Top, Right, Bottom);
}

void TBlock::DrawPicture(TCanvas& canvas) const
{
    canvas.Draw(Left, Top, Picture);
}
