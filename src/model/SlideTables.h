#pragma once
// The compact form of a position that the solver and the analyser search,
// and the tables of what each block may do from each cell. A state is one
// word, three bits a board cell; the tables are read off the map's own
// MoveRange and the release's landing cell, so the rules live there alone.

#include "model/Map.h"
#include "model/Piece.h"

#include <array>
#include <cstdint>

namespace SlideRules {

// The board is 4 x 5 cells, numbered row by row: cell = row * 4 + column.
constexpr std::int32_t BoardCells = 20;
constexpr std::int32_t MaxRange = 4;
constexpr std::array<char, 4> Directions = {'L', 'R', 'U', 'D'};

enum TShape : std::uint8_t { NoShape = 0, Small = 1, Tall = 2, Wide = 3, Square = 4, ShapeCount = 5 };

// Which part of a block of which size covers a cell. Blocks of one size are
// interchangeable, so positions that differ only by which of two equal
// blocks stands where are one state, and the block covering any cell is
// found from that cell alone.
using TKey = std::uint64_t;
enum TPart : std::uint8_t { Free = 0, SmallCell = 1, TallTop = 2, TallBottom = 3, WideLeft = 4, WideRight = 5, SquareCell = 6 };
constexpr std::array<std::uint8_t, 8> PartShape = {NoShape, Small, Tall, Tall, Wide, Wide, Square, NoShape};
// How far the part's cell lies from the block's top-left cell.
constexpr std::array<std::int16_t, 8> PartOffset = {0, 0, 0, 4, 0, 1, 0, 0};

constexpr std::int32_t ShapeWide(std::int32_t shape)
{
    return shape == Wide || shape == Square ? 2 : 1;
}
constexpr std::int32_t ShapeHigh(std::int32_t shape)
{
    return shape == Tall || shape == Square ? 2 : 1;
}

TShape ShapeOf(const TPiece& piece);

// Board cells (bit row * 4 + column) of the rectangle that lie on the board.
std::uint32_t CellsMask(std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high);

// What a block of one shape on one cell may do in one direction, asked of
// the map's own MoveRange on a map that holds that block alone with the
// position's walls and strip. Other blocks can only stand on board cells, so
// with them a slide of k cells is allowed when the board cells it sweeps are
// free: the answer MoveRange gives on the full map.
struct TSlide {
    std::int16_t Range = 0;                      // on an otherwise empty board
    std::int16_t WinDistance = 0;                // the slide to the landing cell, 0 if none
    std::array<std::int16_t, MaxRange + 1> To{}; // top-left cell after a slide of k; -1 off the board
    std::array<std::uint32_t, MaxRange + 1> Swept{}; // board cells a slide of k passes over
};

struct TTables {
    std::array<std::array<std::array<TSlide, 4>, BoardCells>, ShapeCount> Slides;
    // Board cells a block covers, and its parts as they stand in a key.
    std::array<std::array<std::uint32_t, BoardCells>, ShapeCount> Covers{};
    std::array<std::array<TKey, BoardCells>, ShapeCount> Parts{};
    // For each cell, the cells one step against each direction that lie on
    // the board: where a block that moves into the cell comes from. Each
    // entry is direction * 32 + cell; the count is in the last entry.
    std::array<std::array<std::uint8_t, 5>, BoardCells> Behind{};
    // Directions in which the 2 x 2 block on a cell has any range at all.
    std::array<std::uint8_t, BoardCells> SquareDirections{};
};

inline TKey PartsOf(std::int32_t shape, std::int32_t cell)
{
    const auto put = [](std::int32_t at, TPart part) { return TKey{part} << (3 * at); };
    switch (shape) {
    case Small:
        return put(cell, SmallCell);
    case Tall:
        return put(cell, TallTop) | put(cell + 4, TallBottom);
    case Wide:
        return put(cell, WideLeft) | put(cell + 1, WideRight);
    default:
        return put(cell, SquareCell) | put(cell + 1, SquareCell) | put(cell + 4, SquareCell) |
               put(cell + 5, SquareCell);
    }
}

// `empty` holds the walls and strip with every board cell free.
void BuildTables(const TMap& empty, std::int32_t exitFirst, TTables& tables);

// A state seen in a mirror: each row of four cells reversed, the two halves
// of a 2 x 1 block changing places. Twelve bits a row, looked up whole.
const std::array<std::uint16_t, 1u << 12>& RowMirrors();

inline TKey Mirror(TKey key)
{
    const auto& rows = RowMirrors();
    TKey mirrored = 0;
    for (std::uint32_t r = 0; r < 5; ++r) {
        mirrored |= TKey{rows[(key >> (12 * r)) & 0xFFFu]} << (12 * r);
    }
    return mirrored;
}

} // namespace SlideRules
