/*
 * Turns puzzle lines into layout and map: each line's field count picks block, exit or grade,
 * numbers go through StrToInt, and the board is opened once every line is read.
 */
#include "model/Loader.h"

#include "model/Geometry.h"
#include "model/Puzzles.h"

#include <charconv>

std::int32_t StrToInt(std::string_view field)
{
    std::string_view digits = field;
    // One sign at most: from_chars takes a '-' but not a '+'.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // A '+' followed by '-' empties the text so it is refused: "+7" gives 7, "+-3" fails.
        if (!digits.empty() && digits.front() == '-') {
            digits = {};
        }
    }
    std::int32_t value = 0;
    const auto* end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value);
    // Also refused: a value outside 32 bits, or anything after the digits, such as a space.
    if (digits.empty() || result.ec != std::errc() || result.ptr != end) {
        throw EConvertError("'" + std::string(field) + "' is not a valid integer value");
    }
    return value;
}

void ReadPuzzle(const std::vector<std::string>& lines, TPuzzleLayout& layout, TMap& map)
{
    for (const std::string& line : lines) {
        const auto fields = SplitPuzzleLine(line);
        if (fields.size() == 5) {
            // Every field is converted before anything is stored, so a failing line adds nothing;
            // "A 1 2 0 0" puts a 1 x 2 block at map column 4, row 4.
            const char letter = fields[0].front();
            const std::int32_t wide = StrToInt(fields[1]);
            const std::int32_t high = StrToInt(fields[2]);
            const std::int32_t column = Wrap32(std::int64_t{StrToInt(fields[3])} + BoardLeft);
            const std::int32_t row = Wrap32(std::int64_t{StrToInt(fields[4])} + BoardTop);
            layout.Pieces.emplace_back(letter, wide, high, column, row);
            map.PlaceBlock(letter, column, row, wide, high);
        } else if (fields.size() == 4) {
            const char side = fields[1].front();
            const std::int32_t first = StrToInt(fields[2]);
            const std::int32_t last = StrToInt(fields[3]);
            layout.ExitSide = side;
            layout.ExitFirst = first;
            layout.ExitLast = last;
            map.MarkExit(side, first, last);
        } else if (fields.size() == 1) {
            layout.Grade = StrToInt(fields[0]);
        }
    }
    map.OpenBoard();
}
