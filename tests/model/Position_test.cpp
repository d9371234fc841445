#include "ModelSupport.h"
#include "model/Position.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Grid(const TMap& map)
{
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < TMap::Rows; ++row) {
        rows.push_back(MapRow(map, row));
    }
    return rows;
}

// Every solution played forward wins, and taken back move by move returns
// map and blocks exactly to the start, the landing strip included.
TEST(Position, ApplyingASolutionWinsAndTakingItBackRestoresTheStart)
{
    const TPuzzles catalogue;
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        const TPosition start = TPosition::FromLines(catalogue.Puzzle(n));
        const auto moves = SolvePuzzle(catalogue, n);
        ASSERT_FALSE(moves.empty()) << "puzzle " << n;
        TPosition position = start;
        for (const TMove& move : moves) {
            ASSERT_FALSE(position.Won()) << "puzzle " << n;
            ASSERT_TRUE(position.Apply(move)) << "puzzle " << n << ' ' << move.Letter << move.Direction << move.Distance;
        }
        EXPECT_TRUE(position.Won()) << "puzzle " << n;
        // Nothing moves once the puzzle is solved.
        const TMove any = moves.front();
        EXPECT_FALSE(position.Apply(any)) << "puzzle " << n;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            ASSERT_TRUE(position.TakeBack(*it)) << "puzzle " << n;
        }
        EXPECT_EQ(Grid(position.Map()), Grid(start.Map())) << "puzzle " << n;
        for (const TPiece& piece : start.Pieces()) {
            const TPiece* now = position.Find(piece.Letter());
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(std::tie(now->Col, now->Row), std::tie(piece.Col, piece.Row)) << "puzzle " << n;
        }
    }
}

TEST(Position, RefusesMovesTheMapDoesNotAllowAndChangesNothing)
{
    // Puzzle 1: J may go one left or one right; the square F is boxed in.
    const TPuzzles catalogue;
    const TPosition start = TPosition::FromLines(catalogue.Puzzle(1));
    const TMove refused[] = {
        {'J', 'L', 2}, {'J', 'U', 1}, {'J', 'L', 0}, {'J', 'L', -1}, {'J', '?', 1},
        {'F', 'U', 1}, {'Q', 'L', 1}, {'A', 'D', 1},
    };
    for (const TMove& move : refused) {
        TPosition position = start;
        EXPECT_FALSE(position.CanApply(move)) << move.Letter << move.Direction << move.Distance;
        EXPECT_FALSE(position.Apply(move)) << move.Letter << move.Direction << move.Distance;
        EXPECT_EQ(Grid(position.Map()), Grid(start.Map()));
    }
    TPosition position = start;
    EXPECT_TRUE(position.Apply({'J', 'L', 1}));
    // A take back whose cells are taken or off the board is refused.
    EXPECT_FALSE(position.TakeBack({'J', 'U', 1}));
    EXPECT_FALSE(position.TakeBack({'A', 'U', 1}));
    EXPECT_FALSE(position.TakeBack({'J', 'L', 0}));
    EXPECT_EQ(MapRow(position.Map(), 8), "XXXXJJSSXXXX");
    EXPECT_TRUE(position.TakeBack({'J', 'L', 1}));
    EXPECT_EQ(Grid(position.Map()), Grid(start.Map()));
}

TEST(Position, TheSquareLeavesTheBoardOnlyForItsLandingCell)
{
    // F stands at the opening with the strip free above it: a slide of one or
    // two cells would leave it half out; only the slide to the far end counts.
    const TMap map = MapFromPicture({".FF.", ".FF.", "ABCD", "EEGH", "IIJJ"}, 'U', 1, 2);
    const auto position = TPosition::FromMap(map);
    ASSERT_TRUE(position.has_value());
    EXPECT_FALSE(position->CanApply({'F', 'U', 1}));
    EXPECT_FALSE(position->CanApply({'F', 'U', 2}));
    EXPECT_TRUE(position->CanApply({'F', 'U', 3}));
    EXPECT_FALSE(position->CanApply({'F', 'U', 4}));
    TPosition moved = *position;
    ASSERT_TRUE(moved.Apply({'F', 'U', 3}));
    EXPECT_TRUE(moved.Won());
    EXPECT_EQ(MapRow(moved.Map(), 1), "XXXXXFFXXXXX");
    EXPECT_EQ(MapRow(moved.Map(), 3), "XXXXXZZXXXXX");
}

TEST(Position, ReadsBlocksAndExitOffAMap)
{
    const TLoadedPuzzle puzzle(6);
    const auto position = TPosition::FromMap(puzzle.map);
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(position->ExitSide(), puzzle.layout.ExitSide);
    EXPECT_EQ(position->ExitFirst(), puzzle.layout.ExitFirst);
    ASSERT_EQ(position->Pieces().size(), puzzle.layout.Pieces.size());
    for (const TPiece& piece : puzzle.layout.Pieces) {
        const TPiece* read = position->Find(piece.Letter());
        ASSERT_NE(read, nullptr) << piece.Letter();
        EXPECT_EQ(std::tie(read->Col, read->Row, read->CellsWide, read->CellsHigh),
                  std::tie(piece.Col, piece.Row, piece.CellsWide, piece.CellsHigh))
            << piece.Letter();
    }

    // A letter whose cells are not one rectangle, or no strip: no position.
    TMap broken = puzzle.map;
    broken.PlaceBlock('A', 7, 8, 1, 1);
    EXPECT_FALSE(TPosition::FromMap(broken).has_value());
    // A landing symbol on the board (a block line may name any letter).
    TMap strayStrip = puzzle.map;
    strayStrip.PlaceBlock('Z', 4, 7, 1, 1);
    EXPECT_FALSE(TPosition::FromMap(strayStrip).has_value());
    TMap closed;
    closed.Clear();
    closed.PlaceBlock('F', 5, 5, 2, 2);
    closed.OpenBoard();
    EXPECT_FALSE(TPosition::FromMap(closed).has_value());
}

// Partway along a shortest solution, the rest of it is a shortest solution
// from there: solving the map at move k takes exactly n - k moves.
TEST(Position, SolvingFromAnyPointOfASolutionTakesTheRestOfIt)
{
    const TPuzzles catalogue;
    for (const std::int32_t n : {2, 9}) {
        const auto moves = SolvePuzzle(catalogue, n);
        TPosition position = TPosition::FromLines(catalogue.Puzzle(n));
        for (std::size_t k = 0; k < moves.size(); k += 7) {
            const auto rest = Solve(position.Map());
            ASSERT_TRUE(rest.has_value()) << "puzzle " << n << " move " << k;
            EXPECT_EQ(rest->size(), moves.size() - k) << "puzzle " << n << " move " << k;
            TPosition replay = position;
            for (const TMove& move : *rest) {
                ASSERT_TRUE(replay.Apply(move));
            }
            EXPECT_TRUE(replay.Won());
            for (std::size_t i = k; i < k + 7 && i < moves.size(); ++i) {
                ASSERT_TRUE(position.Apply(moves[i]));
            }
        }
        EXPECT_TRUE(position.Won());
        const auto none = Solve(position.Map());
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->empty());
    }
}

TEST(Position, BoxedInSquareHasNoSolution)
{
    const TMap boxed = MapFromPicture({"AABB", "CFFD", "CFFD", "EEGG", "HHII"}, 'D', 1, 2);
    EXPECT_FALSE(Solve(boxed).has_value());
    EXPECT_FALSE(Solve(std::vector<std::string>{"A x 1 0 0"}).has_value());
}

} // namespace
