/*
 * Paints the board onto the back bitmap's canvas, then copies it to the paint box. UpdateImage
 * draws in layers: background, wall, exit gap, landing hatch, blocks. The drag methods redraw a
 * single block. SetBrushStyle sets only some pen and brush fields, so the result depends on call
 * order: the exit gap relies on the pen style the wall preset left solid. Every drawing path ends
 * with CopyToScreen.
 */
#include "game/BoardRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb WallColor = 0xff000000u;
constexpr QRgb HatchColor = 0xff808080u;

} // namespace

TBoardRenderer::TBoardRenderer(TBitmap& backImage, TPaintBox& box, const TRect& rect)
    : back(backImage), paintBox(box), paintRect(rect)
{
}

void TBoardRenderer::SetBrushStyle(TCanvas& canvas, std::uint8_t style)
{
    switch (style) {
    // The background preset sets colour and width but not the pen style, which keeps whatever the
    // previous preset left.
    case 0:
        canvas.Pen.Width = 1;
        canvas.Pen.Color = BackgroundColor;
        canvas.Brush.Style = TBrushStyle::Solid;
        canvas.Brush.Color = BackgroundColor;
        break;
    // The wall preset draws 7-pixel lines and leaves the brush untouched.
    case 1:
        canvas.Pen.Width = 7;
        canvas.Pen.Color = WallColor;
        canvas.Pen.Style = TPenStyle::Solid;
        break;
    // A clear pen makes the rectangle show only the hatch, with no outline.
    case 2:
        canvas.Pen.Width = 1;
        canvas.Pen.Style = TPenStyle::Clear;
        canvas.Brush.Style = TBrushStyle::DiagCross;
        canvas.Brush.Color = HatchColor;
        break;
    default:
        break;
    }
}

void TBoardRenderer::PaintBGColor()
{
    TCanvas& canvas = back.Canvas();
    SetBrushStyle(canvas, 0);
    canvas.Rectangle(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom);
}

void TBoardRenderer::DrawBoundary(const TBoard& board, const TBoardGeometry& geometry)
{
    TCanvas& canvas = back.Canvas();
    const std::int32_t sx = geometry.ShiftX;
    const std::int32_t sy = geometry.ShiftY;
    const std::int32_t frameWidth = geometry.FrameWidth;
    const std::int32_t frameHeight = geometry.FrameHeight;
    SetBrushStyle(canvas, 1);
    // The wall is a closed loop traced 4 pixels outside the shift point, ending where it began.
    canvas.MoveTo(sx - 4, sy - 4);
    canvas.LineTo(sx - 4 + frameWidth, sy - 4);
    canvas.LineTo(sx - 4 + frameWidth, sy - 4 + frameHeight);
    canvas.LineTo(sx - 4, sy - 4 + frameHeight);
    canvas.LineTo(sx - 4, sy - 4);

    // The pen is still solid here, so the opening is painted whole.
    SetBrushStyle(canvas, 0);
    // The gap covers cells first..last at 40 pixels each. For 'U' with sx 20, sy 30, first 1 and
    // last 2, the rectangle is x 59..140, y 23..31, over the wall line drawn at y 26.
    const std::int32_t first = board.ExitFirst();
    const std::int32_t last = board.ExitLast();
    switch (board.ExitSide()) {
    case 'U':
        canvas.Rectangle(sx + 40 * first - 1, sy - 7, sx + 40 * (last + 1), sy + 1);
        break;
    case 'D':
        canvas.Rectangle(sx + 40 * first - 1, sy - 7 + frameHeight, sx + 40 * (last + 1), sy + 1 + frameHeight);
        break;
    case 'L':
        canvas.Rectangle(sx - 7, sy + 40 * first, sx + 1, sy + 40 * (last + 1));
        break;
    case 'R':
        canvas.Rectangle(sx - 7 + frameWidth, sy + 40 * first, sx + 1 + frameWidth, sy + 40 * (last + 1));
        break;
    default:
        break;
    }
}

void TBoardRenderer::FindLandingCoordinates(const TBoard& source, const TBoardGeometry& geometry, TBoard& target)
{
    const std::int32_t sx = geometry.ShiftX;
    const std::int32_t sy = geometry.ShiftY;
    const std::int32_t first = source.ExitFirst();
    // The landing area is an 80-pixel square whose row or column starts at the exit's first cell.
    // For 'U' with sy 150 it spans y 30..110. An unknown side gives an empty rectangle.
    switch (source.ExitSide()) {
    case 'U':
        target.SetLandingRect(sx + 40 * first, sy - 120, sx + 40 * first + 80, sy - 40);
        break;
    case 'D':
        target.SetLandingRect(sx + 40 * first, sy + 240, sx + 40 * first + 80, sy + 320);
        break;
    case 'L':
        target.SetLandingRect(sx - 120, sy + 40 * first, sx - 40, sy + 40 * first + 80);
        break;
    case 'R':
        target.SetLandingRect(sx + 200, sy + 40 * first, sx + 280, sy + 40 * first + 80);
        break;
    default:
        target.SetLandingRect(0, 0, 0, 0);
        break;
    }
}

void TBoardRenderer::DrawLandingArea(const TBoard& board)
{
    TCanvas& canvas = back.Canvas();
    SetBrushStyle(canvas, 2);
    const TRect& landing = board.LandingRect;
    canvas.Rectangle(landing.Left, landing.Top, landing.Right, landing.Bottom);
}

namespace {

// Relative luminance of a colour, as contrast ratios are reckoned.
double Luminance(const QColor& colour)
{
    // The channel function turns a stored colour component into a linear one before the three are
    // weighted.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

void DrawLegibleMarks(QImage& image, const TBlock& block, const QColor& fill)
{
    // The block's pixel edges become a QRect of width Right - Left.
    const QRect rect(block.Left, block.Top, block.Right - block.Left, block.Bottom - block.Top);
    QPainter painter(&image);
    // A black ring on the edge, a white one inside it: one of the two stands
    // out from any colour, picture, neighbour or board.
    const auto ring = [&painter](const QRect& outer, int width, const QColor& colour) {
        // Each ring is four strips of the given width, laid along the inside of the outer
        // rectangle's edges.
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), width), colour);
        painter.fillRect(QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width), colour);
        painter.fillRect(QRect(outer.left(), outer.top(), width, outer.height()), colour);
        painter.fillRect(QRect(outer.right() - width + 1, outer.top(), width, outer.height()), colour);
    };
    ring(rect, 2, Qt::black);
    // The white ring starts where the 2-pixel black ring ends.
    ring(rect.adjusted(2, 2, -2, -2), 1, Qt::white);

    // The letter in black or white, whichever reads better on the colour,
    // edged in the other; on a picture, white edged in black.
    const bool darkLetter = fill.isValid() && Luminance(fill) > 0.179;
    const QColor letter = darkLetter ? Qt::black : Qt::white;
    const QColor edge = darkLetter ? Qt::white : Qt::black;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // The font is half the block's shorter side, but never below 10 pixels; a 40 x 80 block gets
    // 20.
    font.setPixelSize(std::max(10, std::min(rect.width(), rect.height()) / 2));
    QPainterPath path;
    path.addText(0, 0, font, QString(QChar(block.Letter())));
    const QRectF ink = path.boundingRect();
    // The letter is centred by its drawn ink, not by the font's metrics, so it sits in the middle
    // for any letter.
    path.translate(QRectF(rect).center() - ink.center());
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroking before filling lets the fill cover the inner half of the edge, leaving the outline
    // only around the letter.
    painter.strokePath(path, QPen(edge, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, letter);
}

void TBoardRenderer::DrawBlock(const TBlock& block, std::int32_t blockStyle)
{
    if (blockStyle == 1) {
        block.DrawColor(back.Canvas());
    } else {
        block.DrawPicture(back.Canvas());
    }
    if (legible) {
        // A fill colour is passed only for the colour style, so a picture block is treated as
        // having no fill.
        DrawLegibleMarks(back.Canvas().Image(), block, blockStyle == 1 ? QColor::fromRgb(block.Color) : QColor());
    }
}

void TBoardRenderer::UpdateImage(TBoard& board, const TBoardGeometry& geometry, std::int32_t blockStyle)
{
    PaintBGColor();
    DrawBoundary(board, geometry);
    // The board is both source and target: the landing rectangle is worked out again on every full
    // redraw, before the hatch uses it.
    FindLandingCoordinates(board, geometry, board);
    DrawLandingArea(board);
    for (const auto& block : board.Blocks) {
        DrawBlock(*block, blockStyle);
    }
    CopyToScreen();
}

void TBoardRenderer::ShowMovingBlock(const TBlock& block, const TBoard& board, std::int32_t blockStyle)
{
    block.Erase(back.Canvas());
    // The erase may have cut into the hatch when the 2 x 2 block was over it.
    DrawLandingArea(board);
    DrawBlock(block, blockStyle);
    CopyToScreen();
}

void TBoardRenderer::ShowSettledBlock(const TBlock& block, std::int32_t blockStyle)
{
    block.Erase(back.Canvas());
    DrawBlock(block, blockStyle);
    CopyToScreen();
}

void TBoardRenderer::CopyToScreen()
{
    CopyToPaintBox();
    // repaint draws right away rather than queuing an update, so each drag step is seen at once.
    paintBox.repaint();
}

void TBoardRenderer::CopyToPaintBox()
{
    // The paint rectangle is copied to the same position on the control.
    paintBox.Canvas().CopyRect(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom, back.Canvas(),
                               paintRect.Left, paintRect.Top);
}
