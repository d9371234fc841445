#pragma once
// One sliding block: its letter, size, cell, pixel rectangle, colour and
// picture, and the little state a drag needs.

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

inline constexpr std::int32_t CellSize = 40;

// Pixel and cell arithmetic wraps like the 32-bit integers it is defined on,
// so that no value a puzzle line holds can make it undefined.
constexpr std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
inline constexpr QRgb BackgroundColor = 0xffc0dcc0u; // #C0DCC0

// The colour of a block letter; black for a letter outside A..J.
QRgb BlockColor(char letter);

class TBlock {
public:
    // col and row are map coordinates; the context's shiftX and shiftY must be current.
    TBlock(const TDragContext& context, char letter, std::int32_t wide, std::int32_t high,
           std::int32_t col, std::int32_t row);
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;

    char Letter() const { return letter; }
    void SetColor(QRgb color) { Color = color; }
    void UpdatePosition();
    void BeginDrag();
    void DragTo(std::int32_t x, std::int32_t y);
    void Erase(TCanvas& canvas) const;
    void DrawColor(TCanvas& canvas) const;
    void DrawPicture(TCanvas& canvas) const;

    std::int32_t Col;
    std::int32_t Row;
    std::int32_t CellsWide;
    std::int32_t CellsHigh;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    TRect PrevRect;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    char Axis = 'U';
    QRgb Color = 0xff000000u;
    TBitmap Picture;
    // Resource name the picture was loaded from; empty for a size without pictures.
    std::string PictureName;

private:
    const TDragContext& context;
    char letter;
};
