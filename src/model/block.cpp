/*
 * Gives each board block a pixel rectangle from its cell and the shared drag context, moves that
 * rectangle with the pointer during a drag, and paints or erases it on a canvas. BeginDrag must
 * run at the press, after the context's press point is set, so that DragTo can keep the grab
 * offset.
 */
#include "model/block.h"

#include <cstdlib>

QRgb BlockColor(char letter)
{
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
    // Letters outside A..J, lower case included, end here instead of indexing past the table.
    if (letter < 'A' || letter > 'J') {
        return 0xff000000u;
    }
    return colors[letter - 'A'];
}

TBlock::TBlock(const TDragContext& dragContext, char blockLetter, std::int32_t wide, std::int32_t high,
               std::int32_t col, std::int32_t row)
    : Col(col), Row(row), CellsWide(wide), CellsHigh(high), context(dragContext), letter(blockLetter)
{
    UpdatePosition();
}

void TBlock::UpdatePosition()
{
    // Map column 4 lands exactly on shiftX; for example Col 6 with shiftX 100 gives Left 180, and
    // a block two cells wide then gets Right 260.
    Left = context.shiftX + CellSize * (Col - 4);
    Top = context.shiftY + CellSize * (Row - 4);
    Right = Left + CellSize * CellsWide;
    Bottom = Top + CellSize * CellsHigh;
}

void TBlock::BeginDrag()
{
    // The pointer's offset inside the block, kept so the block does not jump under the pointer
    // when the drag starts.
    GrabX = context.downX - Left;
    GrabY = context.downY - Top;
    Axis = 'U';
}

void TBlock::DragTo(std::int32_t x, std::int32_t y)
{
    // The rectangle before the move, one pixel larger to the right and below, is what Erase
    // repaints afterwards.
    PrevRect = {Left, Top, Right + 1, Bottom + 1};
    if (context.movableAxes < 2) {
        Left = x - GrabX;
        Top = y - GrabY;
    } else {
        // With two free axes the first movement fixes the axis for the rest of the drag: a larger
        // horizontal distance from the press point picks 'H', a tie or a larger vertical one picks
        // 'V'.
        if (Axis == 'U') {
            const std::int32_t dx = std::abs(x - context.downX);
            const std::int32_t dy = std::abs(y - context.downY);
            Axis = dx > dy ? 'H' : 'V';
        }
        if (Axis == 'H') {
            Left = x - GrabX;
        } else {
            Top = y - GrabY;
        }
    }
    Right = Left + CellSize * CellsWide;
    Bottom = Top + CellSize * CellsHigh;
}

void TBlock::Erase(TCanvas& canvas) const
{
    canvas.Pen.Width = 1;
    canvas.Pen.Color = BackgroundColor;
    canvas.Brush.Color = BackgroundColor;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Rectangle(PrevRect.Left, PrevRect.Top, PrevRect.Right, PrevRect.Bottom);
}

void TBlock::DrawColor(TCanvas& canvas) const
{
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = Color;
    canvas.Rectangle(Left, Top, Right, Bottom);
}

void TBlock::DrawPicture(TCanvas& canvas) const
{
    canvas.Draw(Left, Top, Picture);
}
