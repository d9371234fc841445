#pragma once
// The board as it is drawn: the 40-pixel cell, where a map cell lies in
// pixels, the pictures' names, and what a block let go at a pixel position
// comes to in cells.

#include "model/Geometry.h"
#include "model/Piece.h"
#include "model/Release.h"

#include <cstdint>
#include <string>

inline constexpr std::int32_t CellSize = 40;

// Where the board lies in pixels: the top-left pixel of board cell (0, 0).
struct TBoardOrigin {
    std::int32_t ShiftX = 0;
    std::int32_t ShiftY = 0;
};

// The release of a block whose pixel rectangle has its top-left corner at
// (left, top): the nearest cell, half a cell rounding toward the larger
// index; the 2 x 2 block one pixel past an edge of the board has left it.
TRelease ReleaseBlock(const TPiece& piece, std::int32_t left, std::int32_t top, const TBoardOrigin& origin,
                      std::int32_t exitFirst);

// Name of the picture resource of the k-th block (from 1, in line order) of
// the size wide x high: "pic" + wide + high + "_" + k.
std::string PictureName(std::int32_t wide, std::int32_t high, std::int32_t k);
