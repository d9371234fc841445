/*
 * Gives the game window its drawing entry points: most forward to the board renderer with a
 * geometry built from the board's shift and the frame size. FindShiftXY centres the frame inside
 * the paint box and writes the shift into the drag context, which every block reads when it is
 * placed. FormResize places the paint box and the status bar inside the window.
 */
#include "game/main.h"

#include <QResizeEvent>

// The window's drawing entry points, over the board renderer.

TBoardGeometry TForm1::Geometry() const
{
    return {shiftX(), shiftY(), frameWidth, frameHeight};
}

void TForm1::SetBrushStyle(TCanvas& canvas, std::uint8_t style)
{
    TBoardRenderer::SetBrushStyle(canvas, style);
}

void TForm1::PaintBGColor()
{
    renderer->PaintBGColor();
}

void TForm1::DrawBoundary(TBoard& target)
{
    renderer->DrawBoundary(target, Geometry());
}

// Static: the result lands in the window's own board record, whatever target is asked about.
void TForm1::FindLandingCoordinates(TBoard& target)
{
    // The rectangle goes to the window's own record, whichever is asked about.
    TBoardRenderer::FindLandingCoordinates(target, Geometry(), *board);
}

void TForm1::DrawLandingArea()
{
    renderer->DrawLandingArea(*board);
}

void TForm1::UpdateImage()
{
    renderer->SetLegible(options.legibleBlocks);
    renderer->UpdateImage(*board, Geometry(), options.blockStyle);
}

void TForm1::FindShiftXY()
{
    // For a 500-pixel box and a 400-pixel frame, the shift is 50; a frame larger than the box
    // gives a negative shift. Blocks keep their old pixels until UpdatePosition runs again.
    dragContext.shiftX = (PaintBox1->width() - frameWidth) / 2;
    dragContext.shiftY = (PaintBox1->height() - frameHeight) / 2;
}

void TForm1::FormPaint()
{
    // A paint can arrive before the renderer exists; nothing is copied then.
    if (renderer) {
        renderer->CopyToPaintBox();
    }
}

void TForm1::FormResize()
{
    const QRect outer = frameGeometry();
    // For a 600-pixel frame and a 500-pixel box, left is 100 / 2 - 4 = 46; the next lines keep it
    // at least 8, and top at least 24.
    std::int32_t left = (outer.width() - PaintBox1->width()) / 2 - 4;
    std::int32_t top = (outer.height() - PaintBox1->height()) / 2 - 18;
    left = std::max(left, 8);
    top = std::max(top, 24);
    PaintBox1->move(left, top);
    // The status bar spans the full width along the bottom edge.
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
