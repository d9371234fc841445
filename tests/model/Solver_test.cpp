#include "model/Solver.h"

#include <gtest/gtest.h>

TEST(Solver, EveryPuzzleHasASolution)
{
    TPuzzles puzzles;
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        const auto moves = SolvePuzzle(puzzles, n);
        EXPECT_FALSE(moves.empty()) << "puzzle " << n;
        std::printf("puzzle %d: %zu moves\n", n, moves.size());
    }
}
