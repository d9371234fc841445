#include "ModelSupport.h"
#include "PlainBoard.h"
#include "model/Position.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <unordered_set>

namespace {

struct TShape {
    std::int32_t Wide;
    std::int32_t High;
};

class Solver : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(Solver, SolutionReplaysOnAFreshMapAndIsShortest)
{
    const std::int32_t number = GetParam();
    const TLoadedPuzzle puzzle(number);
    const auto moves = SolvePuzzle(puzzle.catalogue, number);
    ASSERT_FALSE(moves.empty());

    std::map<char, TShape> shapes;
    char square = 0;
    for (const auto& block : puzzle.layout.Pieces) {
        shapes[block.Letter()] = {block.CellsWide, block.CellsHigh};
        if (block.CellsWide == 2 && block.CellsHigh == 2) {
            square = block.Letter();
        }
    }

    TMap map;
    map.Clear();
    {
        TPuzzleLayout layout;
        ReadPuzzle(puzzle.catalogue.Puzzle(number), layout, map);
    }
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const TMove& move = moves[i];
        ASSERT_TRUE(shapes.contains(move.Letter)) << "move " << i;
        const TShape s = shapes[move.Letter];
        const std::int32_t range = map.MoveRange(move.Letter, move.Direction, s.Wide, s.High);
        ASSERT_GE(move.Distance, 1) << "move " << i;
        ASSERT_LE(move.Distance, range) << "move " << i << ": " << move.Letter << ' ' << move.Direction;
        map.MoveBlock(move.Letter, move.Direction, move.Distance, s.Wide, s.High);
        std::int32_t squareOnBoard = 0;
        for (const auto& row : BoardPicture(map)) {
            squareOnBoard += static_cast<std::int32_t>(std::count(row.begin(), row.end(), square));
        }
        if (i + 1 < moves.size()) {
            ASSERT_EQ(squareOnBoard, 4) << "the 2 x 2 block left the board before the last move, at move " << i;
        } else {
            EXPECT_EQ(squareOnBoard, 0);
        }
    }

    // The 2 x 2 block stands on four cells of the strip, at its far end.
    const TPuzzleLayout& board = puzzle.layout;
    const std::int32_t first = board.ExitFirst;
    std::vector<std::pair<std::int32_t, std::int32_t>> landing;
    switch (board.ExitSide) {
    case 'U':
        landing = {{first + 4, 1}, {first + 5, 1}, {first + 4, 2}, {first + 5, 2}};
        break;
    case 'D':
        landing = {{first + 4, 10}, {first + 5, 10}, {first + 4, 11}, {first + 5, 11}};
        break;
    case 'L':
        landing = {{1, first + 4}, {2, first + 4}, {1, first + 5}, {2, first + 5}};
        break;
    default:
        landing = {{9, first + 4}, {10, first + 4}, {9, first + 5}, {10, first + 5}};
        break;
    }
    std::int32_t squareCells = 0;
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            squareCells += map.Cell(c, r) == square ? 1 : 0;
        }
    }
    EXPECT_EQ(squareCells, 4);
    for (const auto& [c, r] : landing) {
        EXPECT_EQ(map.Cell(c, r), square) << c << ',' << r;
    }

    const TPlainBoard plain(BoardPicture(puzzle.map), board.ExitSide, first);
    EXPECT_EQ(static_cast<std::int32_t>(moves.size()), plain.FewestMoves());
    std::printf("puzzle %d (grade %d): fewest moves %zu\n", number, board.Grade, moves.size());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Solver, ::testing::Range(1, TPuzzles::Count + 1),
                         [](const auto& test) { return "Puzzle" + std::to_string(test.param); });

// The plain search itself, on positions small enough to count by hand.
TEST(SolverReference, PlainSearchCountsHandCheckedPositions)
{
    struct TCase {
        std::vector<std::string> Rows;
        char Side;
        std::int32_t First;
        std::int32_t Moves;
    };
    const TCase cases[] = {
        // At the opening: one slide out.
        {{".FF.", ".FF.", "ABCD", "EEGH", "IIJJ"}, 'U', 1, 1},
        // One row below the opening with the cells above free: still one slide.
        {{"A..B", "CFFD", "CFFD", "EEGG", "HHII"}, 'U', 1, 1},
        // Beside the opening: one slide across, one out.
        {{"FF.A", "FF.B", "CCDD", "EEGG", "HHII"}, 'U', 1, 2},
        // A must first go up and then right (or B up and A right) before the
        // square can cross over: two clearing moves, then two slides.
        {{"FF..", "FFAB", "CCDD", "EEGG", "HHIJ"}, 'U', 1, 4},
        // Left and right openings.
        {{"FFAB", "FFCD", "EEGG", "HH..", "IIJJ"}, 'L', 0, 1},
        {{"AB..", "CD..", "EEFF", "GGFF", "HHII"}, 'R', 2, 1},
    };
    for (const TCase& t : cases) {
        EXPECT_EQ(TPlainBoard(t.Rows, t.Side, t.First).FewestMoves(), t.Moves) << t.Rows[0] << ' ' << t.Rows[1];
    }
}

// Positions met in play, away from the catalogue's starts: random legal
// moves from each start, then the solver from there against the plain count.
TEST(SolverFromAnyPosition, FindsAsFewMovesAsThePlainSearchAndTheyReplay)
{
    const TPuzzles catalogue;
    std::uint32_t seed = 12345;
    const auto random = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        TPosition position = TPosition::FromLines(catalogue.Puzzle(n));
        for (std::int32_t sample = 0; sample < 3; ++sample) {
            for (std::int32_t step = 0; step < 25; ++step) {
                std::vector<TMove> legal = MovesShortOfTheWin(position);
                ASSERT_FALSE(legal.empty());
                ASSERT_TRUE(position.Apply(legal[random(static_cast<std::uint32_t>(legal.size()))]));
            }
            const auto moves = Solve(position.Map());
            ASSERT_TRUE(moves.has_value()) << "puzzle " << n;
            const TPlainBoard plain(BoardPicture(position.Map()), position.ExitSide(), position.ExitFirst());
            EXPECT_EQ(static_cast<std::int32_t>(moves->size()), plain.FewestMoves()) << "puzzle " << n;
            TPosition replay = position;
            for (const TMove& move : *moves) {
                ASSERT_FALSE(replay.Won());
                ASSERT_TRUE(replay.Apply(move)) << "puzzle " << n << ' ' << move.Letter << move.Direction << move.Distance;
            }
            EXPECT_TRUE(replay.Won()) << "puzzle " << n;
        }
    }
}

TEST(SolverReference, UnsolvablePositionHasNoSolution)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"nothing can move", {"AABB", "CFFD", "CFFD", "EEGG", "HHII"}},
        // B goes up and down for ever; A, C and D never move, so F never does.
        {"one block shuffles beside the boxed-in square", {"FF.A", "FFBA", "CCDD", "EEGG", "HHII"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPlainBoard(c.rows, 'D', 1).FewestMoves(), -1) << c.what;
        EXPECT_FALSE(Solve(MapFromPicture(c.rows, 'D', 1, 2)).has_value()) << c.what;
    }
    EXPECT_TRUE(SolvePuzzle(TPuzzles{}, 0).empty());
}

} // namespace
