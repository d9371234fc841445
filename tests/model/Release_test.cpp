#include "model/Release.h"

#include <gtest/gtest.h>

namespace {

struct TCellCase {
    const char* Name;
    TPiece Piece;
    TCell At; // map cell the piece's top-left corner was brought to
    std::int32_t ExitFirst;
    TRelease Expected;
};

// The board is map columns 4..7 and rows 4..8.
const TCellCase cellCases[] = {
    {"StaysInItsCell", {'B', 1, 1, 5, 5}, {5, 5}, 1, {{5, 5}, {'B', '?', 0}, false}},
    {"OneRight", {'B', 1, 1, 5, 5}, {6, 5}, 1, {{6, 5}, {'B', 'R', 1}, false}},
    {"TwoUp", {'B', 1, 2, 5, 7}, {5, 5}, 1, {{5, 5}, {'B', 'U', 2}, false}},
    // Only the 2 x 2 block leaves the board; any other piece rests where it was brought.
    {"SmallBlockOffTheBoardRests", {'A', 1, 1, 4, 4}, {3, 4}, 0, {{3, 4}, {'A', 'L', 1}, false}},
    {"SquareOnTheBoardRests", {'F', 2, 2, 5, 5}, {6, 5}, 1, {{6, 5}, {'F', 'R', 1}, false}},
    {"SquareOnTheLastRowRests", {'F', 2, 2, 5, 5}, {5, 7}, 1, {{5, 7}, {'F', 'D', 2}, false}},
    {"SquarePastTheTop", {'F', 2, 2, 5, 4}, {5, 3}, 1, {{5, 1}, {'F', 'U', 3}, true}},
    {"SquarePastTheBottom", {'F', 2, 2, 6, 7}, {6, 8}, 2, {{6, 10}, {'F', 'D', 3}, true}},
    {"SquarePastTheLeft", {'F', 2, 2, 4, 4}, {3, 4}, 0, {{1, 4}, {'F', 'L', 3}, true}},
    {"SquarePastTheRight", {'F', 2, 2, 6, 6}, {7, 6}, 2, {{9, 6}, {'F', 'R', 3}, true}},
    // Far past the edge still lands on the landing cell.
    {"SquareFarPastTheLeft", {'F', 2, 2, 4, 5}, {1, 5}, 1, {{1, 5}, {'F', 'L', 3}, true}},
    {"LeftBeforeUp", {'F', 2, 2, 4, 4}, {3, 3}, 0, {{1, 4}, {'F', 'L', 3}, true}},
    // A landing cell no single slide reaches: the block goes back.
    {"NoStraightSlideStays", {'F', 2, 2, 6, 4}, {6, 3}, 0, {{6, 4}, {'F', '?', 0}, false}},
    {"DiagonalStays", {'B', 1, 1, 5, 5}, {6, 6}, 0, {{5, 5}, {'B', '?', 0}, false}},
};

void PrintTo(const TCellCase& t, std::ostream* out)
{
    *out << t.Name;
}

class Release : public ::testing::TestWithParam<TCellCase> {};

TEST_P(Release, TurnsTheCellReachedIntoAMove)
{
    const TCellCase& t = GetParam();
    const TRelease got = ReleaseAt(t.Piece, t.At, t.ExitFirst);
    EXPECT_EQ(got.Target, t.Expected.Target);
    EXPECT_EQ(got.Move, t.Expected.Move);
    EXPECT_EQ(got.Won, t.Expected.Won);
}

INSTANTIATE_TEST_SUITE_P(Cases, Release, ::testing::ValuesIn(cellCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(LandingCell, LiesAtTheFarEndOfTheStripAlignedWithTheOpening)
{
    EXPECT_EQ(LandingCell('U', 1), (TCell{5, 1}));
    EXPECT_EQ(LandingCell('D', 2), (TCell{6, 10}));
    EXPECT_EQ(LandingCell('L', 3), (TCell{1, 7}));
    EXPECT_EQ(LandingCell('R', 0), (TCell{9, 4}));
}

} // namespace
