#pragma once
// Finds the fewest moves that bring a puzzle's 2 x 2 block out through the
// opening, by a breadth-first search over the map's own rules. A move is one
// slide of one block in one direction by one or more cells. The last move is
// the slide that takes the 2 x 2 block past the board's edge; it is returned
// with the distance that puts the block on the landing cells, as the game
// commits it on release.

#include "model/Puzzles.h"

#include <cstdint>
#include <vector>

struct TSolveMove {
    char Letter;
    char Direction;
    std::int32_t Distance;
};

// The moves of one shortest solution of puzzle number 1..10, in order; empty
// when the puzzle cannot be solved.
std::vector<TSolveMove> SolvePuzzle(const TPuzzles& puzzles, std::int32_t number);
