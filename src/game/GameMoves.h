#pragma once
// Moves as the game's extras use them: the history, the hint and the
// solution shown are lists of the rules core's moves, taken from the board
// or the solver.

#include "game/Board.h"
#include "model/Map.h"
#include "model/Move.h"
#include "model/Puzzles.h"
#include "model/Release.h"

#include <cstdint>
#include <optional>
#include <vector>

// The committed cell of every block, in block-list order.
std::vector<TCell> BlockCells(const TBoard& board);

// The one move that takes the blocks from the cells before to where they
// are now; nothing when no single straight move does.
std::optional<TMove> MoveBetween(const TBoard& board, const std::vector<TCell>& before);

// True when the move takes the 2 x 2 block off the board, which wins.
bool Lands(const TPiece& piece, const TMove& move);

// One fewest-moves solution from the position on the map, the winning move
// last; empty when there is none.
std::vector<TMove> SolveFrom(const TMap& map);

// The length of the shortest solution of puzzle 1..10.
std::int32_t FewestMoves(const TPuzzles& puzzles, std::int32_t number);
