#pragma once
// Finds the fewest moves that bring the 2 x 2 block out through the opening,
// from any position. A move is one slide of one block in one direction by
// one or more cells; the last one is the slide that takes the 2 x 2 block
// past the board's edge, with the distance that puts it on the landing cells,
// as the game commits it on release.

#include "model/Map.h"
#include "model/Move.h"
#include "model/Position.h"
#include "model/Puzzles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The solver's moves are plain move values; callers that name them this way
// keep working.
using TSolveMove = TMove;

// The moves of one shortest solution, in order: empty when the position is
// already won, nothing when no series of moves wins from it.
std::optional<std::vector<TMove>> Solve(const TPosition& start);
// The position a map holds (see TPosition::FromMap).
std::optional<std::vector<TMove>> Solve(const TMap& map);
// The start of the puzzle the lines describe; nothing for lines that do not
// load.
std::optional<std::vector<TMove>> Solve(const std::vector<std::string>& lines);

// A shortest solution of catalogue puzzle number 1..10; empty when there is none.
std::vector<TMove> SolvePuzzle(const TPuzzles& puzzles, std::int32_t number);
