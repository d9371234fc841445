#pragma once
// Turns the lines of a puzzle into blocks, the board record and the map.

#include "model/Board.h"
#include "model/Map.h"

#include <stdexcept>
#include <string>
#include <vector>

// Raised when a field that should be a whole number is not one.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a decimal integer (optional sign) that fills the whole field.
std::int32_t StrToInt(std::string_view field);

// Loads the lines into an empty board record and a cleared map: the frame from
// the context's current shiftX and shiftY, then the lines in order (block,
// exit and grade lines; any other line is skipped), then OpenBoard.
// Pictures are loaded from the program's resources by name.
void LoadPuzzle(const std::vector<std::string>& lines, const TDragContext& context, TBoard& board, TMap& map);
