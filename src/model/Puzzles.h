#pragma once
// The ten built-in puzzles and the grammar of a puzzle line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPuzzles {
public:
    static constexpr std::int32_t Count = 10;

    TPuzzles();

    // The lines of puzzle number 1..10; an empty list for any other number.
    const std::vector<std::string>& Puzzle(std::int32_t number) const;

private:
    std::array<std::vector<std::string>, Count> puzzles;
};

// Splits a puzzle line at spaces: leading spaces are skipped, a run of spaces
// separates like one, empty fields are not counted.
std::vector<std::string_view> SplitPuzzleLine(std::string_view line);

// Name of the picture resource of the k-th block (from 1, in line order) of
// the size wide x high: "pic" + wide + high + "_" + k.
std::string PictureName(std::int32_t wide, std::int32_t high, std::int32_t k);
