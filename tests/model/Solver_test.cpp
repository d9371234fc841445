#include "ModelSupport.h"
#include "model/Position.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <unordered_set>

namespace {

// An independent count of the fewest moves, on a plain 4 x 5 grid of letters
// with its own slide rules: a block slides one way over free cells for one or
// more cells in one move; the game is won by the move that takes the 2 x 2
// block past the board's edge through the opening.
class TPlainBoard {
public:
    TPlainBoard(const std::vector<std::string>& rows, char side, std::int32_t first)
        : exitSide(side), exitFirst(first)
    {
        for (const auto& row : rows) {
            cells += row;
        }
        for (const auto& [letter, s] : ShapesOf(rows)) {
            if (s.Wide == 2 && s.High == 2) {
                square = letter;
            }
            sizes[static_cast<unsigned char>(letter)] = static_cast<char>('0' + s.Wide * 3 + s.High);
        }
    }

    std::int32_t FewestMoves() const
    {
        std::unordered_set<std::string> seen{Key(cells)};
        std::deque<std::pair<std::string, std::int32_t>> queue{{cells, 0}};
        while (!queue.empty()) {
            const auto [grid, depth] = queue.front();
            queue.pop_front();
            if (CanLeave(grid)) {
                return depth + 1;
            }
            for (const std::string& next : Successors(grid)) {
                if (seen.insert(Key(next)).second) {
                    queue.emplace_back(next, depth + 1);
                }
            }
        }
        return -1;
    }

private:
    static char At(const std::string& grid, std::int32_t c, std::int32_t r)
    {
        return c < 0 || c > 3 || r < 0 || r > 4 ? '#' : grid[static_cast<std::size_t>(r * 4 + c)];
    }

    // Equal-sized blocks are interchangeable for the count.
    std::string Key(std::string grid) const
    {
        for (char& c : grid) {
            if (c != '.') {
                c = sizes[static_cast<unsigned char>(c)];
            }
        }
        return grid;
    }

    // The 2 x 2 block stands at the opening with free cells up to the edge.
    bool CanLeave(const std::string& grid) const
    {
        const auto cellsOf = [&](char letter) {
            std::vector<std::pair<std::int32_t, std::int32_t>> found;
            for (std::int32_t i = 0; i < 20; ++i) {
                if (grid[static_cast<std::size_t>(i)] == letter) {
                    found.emplace_back(i % 4, i / 4);
                }
            }
            return found;
        };
        const auto s = cellsOf(square);
        const std::int32_t c = s.front().first;
        const std::int32_t r = s.front().second;
        const bool horizontal = exitSide == 'L' || exitSide == 'R';
        if ((horizontal ? r : c) != exitFirst) {
            return false;
        }
        const std::int32_t dc = exitSide == 'L' ? -1 : exitSide == 'R' ? 1 : 0;
        const std::int32_t dr = exitSide == 'U' ? -1 : exitSide == 'D' ? 1 : 0;
        // Walk from the leading edge of the square to the board's edge.
        std::int32_t lc = dc > 0 ? c + 1 : c;
        std::int32_t lr = dr > 0 ? r + 1 : r;
        for (;;) {
            lc += dc;
            lr += dr;
            if (At(grid, lc, lr) == '#') {
                return true;
            }
            const char a = At(grid, lc, lr);
            const char b = horizontal ? At(grid, lc, lr + 1) : At(grid, lc + 1, lr);
            if (a != '.' || b != '.') {
                return false;
            }
        }
    }

    // Every position one slide away: each block, each way, each distance.
    static std::vector<std::string> Successors(const std::string& grid)
    {
        std::vector<std::string> result;
        for (char letter = 'A'; letter <= 'J'; ++letter) {
            std::vector<std::int32_t> own;
            for (std::int32_t i = 0; i < 20; ++i) {
                if (grid[static_cast<std::size_t>(i)] == letter) {
                    own.push_back(i);
                }
            }
            for (const auto& [dc, dr] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                for (std::int32_t k = 1;; ++k) {
                    bool fits = true;
                    for (const std::int32_t i : own) {
                        const char there = At(grid, i % 4 + dc * k, i / 4 + dr * k);
                        fits = fits && (there == '.' || there == letter);
                    }
                    if (!fits || own.empty()) {
                        break;
                    }
                    std::string next = grid;
                    for (const std::int32_t i : own) {
                        next[static_cast<std::size_t>(i)] = '.';
                    }
                    for (const std::int32_t i : own) {
                        next[static_cast<std::size_t>((i / 4 + dr * k) * 4 + i % 4 + dc * k)] = letter;
                    }
                    result.push_back(next);
                }
            }
        }
        return result;
    }

    std::string cells;
    char exitSide;
    std::int32_t exitFirst;
    char square = 0;
    std::array<char, 128> sizes{};
};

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
