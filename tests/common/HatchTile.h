#pragma once
// The cross-hatch of the landing area as it must look, written out by hand:
// one 8 x 8 tile that repeats from the image's origin. Tests compare drawn
// pixels with this picture, never with the drawing code's own rule.

#include <array>
#include <cstdint>

inline constexpr std::array<const char*, 8> hatchTile = {
    "#.......", ".#.....#", "..#...#.", "...#.#..", "....#...", "...#.#..", "..#...#.", ".#.....#",
};

// Whether the hatch paints pixel (x, y) of an image, x and y from 0.
inline bool OnHatchTile(std::int32_t x, std::int32_t y)
{
    return hatchTile[static_cast<std::size_t>(y % 8)][x % 8] == '#';
}
