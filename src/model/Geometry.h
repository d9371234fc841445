#pragma once
// Where the board lies on the map, in cells, and the wrapping arithmetic the
// cells are counted in.

#include <cstdint>

// The 4 x 5 board within the map's border of walls and landing strips.
inline constexpr std::int32_t BoardLeft = 4;
inline constexpr std::int32_t BoardTop = 4;
inline constexpr std::int32_t BoardColumns = 4;
inline constexpr std::int32_t BoardRows = 5;
inline constexpr std::int32_t BoardRight = BoardLeft + BoardColumns; // first map column past the board
inline constexpr std::int32_t BoardBottom = BoardTop + BoardRows;    // first map row past the board

// Cell arithmetic wraps like the 32-bit integers it is defined on, so that no
// value a puzzle line holds can make it undefined.
constexpr std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
