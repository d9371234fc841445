#pragma once
// Loads a puzzle for the window: the rules core reads the lines into the map,
// and every block gets its pixel rectangle, colour and picture.

#include "game/Board.h"
#include "model/Loader.h"
#include "model/Map.h"

#include <string>
#include <vector>

// Loads the lines into an empty board record and a cleared map: the frame from
// the context's current shiftX and shiftY, then the lines in order, then
// OpenBoard. On a field that is not a number it raises EConvertError, with
// the blocks of the lines before it in the record.
void LoadPuzzle(const std::vector<std::string>& lines, const TDragContext& context, TBoard& board, TMap& map);
