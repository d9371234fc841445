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

// The fields of a puzzle line: all of them counted, the first five kept (no
// kind of line reads more), so that splitting allocates nothing.
class TLineFields {
public:
    static constexpr std::size_t Kept = 5;
    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return fields[i]; }
    void Add(std::string_view field)
    {
        if (count < Kept) {
            fields[count] = field;
        }
        ++count;
    }

private:
    std::array<std::string_view, Kept> fields{};
    std::size_t count = 0;
};

// Splits a puzzle line at spaces: leading spaces are skipped, a run of spaces
// separates like one, empty fields are not counted.
TLineFields SplitPuzzleLine(std::string_view line);
