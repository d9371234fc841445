#pragma once
// Pixel sizes of the board picture that the rules of a release depend on.

#include <cstdint>

inline constexpr std::int32_t CellSize = 40;

// Pixel and cell arithmetic wraps like the 32-bit integers it is defined on,
// so that no value a puzzle line holds can make it undefined.
constexpr std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
