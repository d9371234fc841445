#pragma once
// Turns the lines of a puzzle into the pieces, the exit and the map.

#include "model/Map.h"
#include "model/Piece.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when a field that should be a whole number is not one.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a decimal integer (optional sign) that fills the whole field.
std::int32_t StrToInt(std::string_view field);

// What the lines of a puzzle say, apart from the map: the blocks in line
// order, the exit and the grade.
struct TPuzzleLayout {
    std::vector<TPiece> Pieces;
    char ExitSide = 0;
    std::int32_t ExitFirst = 0;
    std::int32_t ExitLast = 0;
    std::int32_t Grade = 0;
};

// Reads the lines in order into the layout and a cleared map (block, exit
// and grade lines; any other line is skipped), then opens the board. On a
// field that is not a number it raises EConvertError and leaves in place
// what the lines before it placed.
void ReadPuzzle(const std::vector<std::string>& lines, TPuzzleLayout& layout, TMap& map);
