#pragma once
// Draws the board on the back buffer and copies the buffer to the board
// control. The window owns the buffer, the control and the board record; the
// renderer only paints them, in the order and with the canvas presets the
// game's drawing relies on.

#include "game/Board.h"
#include "game/PaintBox.h"
#include "platform/Canvas.h"

#include <QColor>
#include <QImage>
#include <cstdint>

// Where the board and its wall lie in the back buffer.
struct TBoardGeometry {
    std::int32_t ShiftX = 0;
    std::int32_t ShiftY = 0;
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
};

// Draws the block's letter and its contrasting outline over it; fill is the
// block's colour, or invalid when it shows a picture.
void DrawLegibleMarks(QImage& image, const TBlock& block, const QColor& fill);

class TBoardRenderer {
public:
    TBoardRenderer(TBitmap& backImage, TPaintBox& paintBox, const TRect& paintRect);

    // Presets 0 (background), 1 (wall) and 2 (hatch); each sets only some
    // attributes, and later drawing relies on what the others still hold.
    static void SetBrushStyle(TCanvas& canvas, std::uint8_t style);
    // The landing rectangle of the source's exit, stored into the target.
    static void FindLandingCoordinates(const TBoard& source, const TBoardGeometry& geometry, TBoard& target);

    void PaintBGColor();
    void DrawBoundary(const TBoard& board, const TBoardGeometry& geometry);
    void DrawLandingArea(const TBoard& board);
    void DrawBlock(const TBlock& block, std::int32_t blockStyle);
    // Each block also shows its letter and an outline that stands out from
    // its colour, its neighbours and the board, for players who cannot tell
    // the colours apart.
    void SetLegible(bool on) { legible = on; }
    // The whole board, layer by layer, then onto the screen.
    void UpdateImage(TBoard& board, const TBoardGeometry& geometry, std::int32_t blockStyle);
    // A block that moved off its last drawn place during a drag: the hatch
    // comes back where the erase cut into it.
    void ShowMovingBlock(const TBlock& block, const TBoard& board, std::int32_t blockStyle);
    // A released block on its cell; the landing area is left as it is.
    void ShowSettledBlock(const TBlock& block, std::int32_t blockStyle);
    // The buffer onto the control, and the control onto the screen now.
    void CopyToScreen();
    // The buffer onto the control only, for a repaint already under way.
    void CopyToPaintBox();

private:
    TBitmap& back;
    TPaintBox& paintBox;
    const TRect& paintRect;
    bool legible = false;
};
