#pragma once
// A sliding block as the player sees it: the rules half (letter, size, cell)
// with its pixel rectangle, colour and picture, and the little state a drag
// needs.

#include "game/BoardPixels.h"
#include "model/Piece.h"
#include "platform/Canvas.h"

#include <QRgb>
#include <cstdint>
#include <string>

// Values the blocks read from the game window at every call: the board
// origin, the press point and on how many axes the grabbed block can move.
struct TDragContext {
    std::int32_t shiftX = 0;
    std::int32_t shiftY = 0;
    std::int32_t downX = 0;
    std::int32_t downY = 0;
    std::int32_t movableAxes = 0;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

inline constexpr QRgb BackgroundColor = 0xffc0dcc0u; // #C0DCC0

// The colour of a block letter; black for a letter outside A..J.
QRgb BlockColor(char letter);

class TBlock : public TPiece {
public:
    // col and row are map coordinates; the context's shiftX and shiftY must be current.
    TBlock(const TDragContext& context, char letter, std::int32_t wide, std::int32_t high, std::int32_t col,
           std::int32_t row);
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;

    void SetColor(QRgb color) { Color = color; }
    void UpdatePosition();
    // Draws the block at another map cell than its own, the way a block
    // carried with the keys is seen before it is put down; PrevRect keeps
    // where it was drawn before.
    void ShowAt(std::int32_t col, std::int32_t row);
    void BeginDrag();
    void DragTo(std::int32_t x, std::int32_t y);
    void Erase(TCanvas& canvas) const;
    void DrawColor(TCanvas& canvas) const;
    void DrawPicture(TCanvas& canvas) const;

    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    TRect PrevRect;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    char Axis = 'U';
    QRgb Color = 0xff000000u;
    // Resource name of the block's picture; empty for a size without pictures.
    std::string PictureName;
    TBitmap Picture;

private:
    void PlaceAt(std::int64_t col, std::int64_t row);

    const TDragContext& context;
};
