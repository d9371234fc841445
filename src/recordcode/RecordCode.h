#pragma once
// The record code: a check number computed from the level, the steps and the
// time stamp, with ten factors that the records site shares with the game.

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::array<std::int32_t, 10> codeFactors = {2417, 8053, 3391, 6728, 1986,
                                                            7264, 5540, 9102, 376, 4819};

// The time part of the code for a time stamp "yyyymmddhhnnss": the digits
// weighted 1, 2, 4, ... summed, the sum's decimal digits reversed, and
// floor(log10(v) * 1000000). An empty text, or one whose sum is 0, gives 0.
std::int32_t TimeToCode(std::string_view timeStamp);

// The record code for a level and a step count at a time stamp. 32-bit
// arithmetic that wraps on overflow.
std::int32_t RecordCode(std::string_view timeStamp, std::int32_t level, std::int32_t steps);
