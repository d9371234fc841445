#include "game/main.h"

#include <QResizeEvent>

namespace {

constexpr QRgb WallColor = 0xff000000u;
constexpr QRgb HatchColor = 0xff808080u;

} // namespace

void TForm1::SetBrushStyle(TCanvas& canvas, std::uint8_t style)
{
    // Each preset sets only some attributes; later drawing relies on what
    // the others still hold from before.
    switch (style) {
    case 0:
        canvas.Pen.Width = 1;
        canvas.Pen.Color = BackgroundColor;
        canvas.Brush.Style = TBrushStyle::Solid;
        canvas.Brush.Color = BackgroundColor;
        break;
    case 1:
        canvas.Pen.Width = 7;
        canvas.Pen.Color = WallColor;
        canvas.Pen.Style = TPenStyle::Solid;
        break;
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

void TForm1::PaintBGColor()
{
    TCanvas& canvas = backImage->Canvas();
    SetBrushStyle(canvas, 0);
    canvas.Rectangle(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom);
}

void TForm1::DrawBoundary(TBoard& target)
{
    TCanvas& canvas = backImage->Canvas();
    const std::int32_t sx = shiftX();
    const std::int32_t sy = shiftY();
    SetBrushStyle(canvas, 1);
    canvas.MoveTo(sx - 4, sy - 4);
    canvas.LineTo(sx - 4 + frameWidth, sy - 4);
    canvas.LineTo(sx - 4 + frameWidth, sy - 4 + frameHeight);
    canvas.LineTo(sx - 4, sy - 4 + frameHeight);
    canvas.LineTo(sx - 4, sy - 4);

    // The pen is still solid here, so the opening is painted whole.
    SetBrushStyle(canvas, 0);
    const std::int32_t first = target.ExitFirst();
    const std::int32_t last = target.ExitLast();
    switch (target.ExitSide()) {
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

void TForm1::FindLandingCoordinates(TBoard& target)
{
    const std::int32_t sx = shiftX();
    const std::int32_t sy = shiftY();
    const std::int32_t first = target.ExitFirst();
    switch (target.ExitSide()) {
    case 'U':
        board->SetLandingRect(sx + 40 * first, sy - 120, sx + 40 * first + 80, sy - 40);
        break;
    case 'D':
        board->SetLandingRect(sx + 40 * first, sy + 240, sx + 40 * first + 80, sy + 320);
        break;
    case 'L':
        board->SetLandingRect(sx - 120, sy + 40 * first, sx - 40, sy + 40 * first + 80);
        break;
    case 'R':
        board->SetLandingRect(sx + 200, sy + 40 * first, sx + 280, sy + 40 * first + 80);
        break;
    default:
        board->SetLandingRect(0, 0, 0, 0);
        break;
    }
}

void TForm1::DrawLandingArea()
{
    TCanvas& canvas = backImage->Canvas();
    SetBrushStyle(canvas, 2);
    const TRect& landing = board->LandingRect;
    canvas.Rectangle(landing.Left, landing.Top, landing.Right, landing.Bottom);
}

void TForm1::DrawBlock(const TBlock& block)
{
    if (options.blockStyle == 1) {
        block.DrawColor(backImage->Canvas());
    } else {
        block.DrawPicture(backImage->Canvas());
    }
}

void TForm1::UpdateImage()
{
    PaintBGColor();
    DrawBoundary(*board);
    FindLandingCoordinates(*board);
    DrawLandingArea();
    for (const auto& block : board->Blocks) {
        DrawBlock(*block);
    }
    CopyToScreen();
}

void TForm1::CopyToScreen()
{
    PaintBox1->Canvas().CopyRect(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom,
                                 backImage->Canvas(), paintRect.Left, paintRect.Top);
    PaintBox1->repaint();
}

void TForm1::FindShiftXY()
{
    dragContext.shiftX = (PaintBox1->width() - frameWidth) / 2;
    dragContext.shiftY = (PaintBox1->height() - frameHeight) / 2;
}

void TForm1::FormPaint()
{
    if (backImage) {
        PaintBox1->Canvas().CopyRect(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom,
                                     backImage->Canvas(), paintRect.Left, paintRect.Top);
    }
}

void TForm1::FormResize()
{
    const QRect outer = frameGeometry();
    std::int32_t left = (outer.width() - PaintBox1->width()) / 2 - 4;
    std::int32_t top = (outer.height() - PaintBox1->height()) / 2 - 18;
    left = std::max(left, 8);
    top = std::max(top, 24);
    PaintBox1->move(left, top);
    StatusBar1->setGeometry(0, height() - TStatusBar::Height, width(), TStatusBar::Height);
}

void TForm1::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    FormPaint();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}
