#include "game/BoardPixels.h"

#include <gtest/gtest.h>

namespace {

constexpr TBoardOrigin origin{136, 129};

// Pixel top-left of a map cell with the game's board origin.
std::int32_t PixelX(std::int32_t column)
{
    return origin.ShiftX + 40 * (column - 4);
}
std::int32_t PixelY(std::int32_t row)
{
    return origin.ShiftY + 40 * (row - 4);
}

struct TReleaseCase {
    const char* Name;
    TPiece Piece;
    std::int32_t Dx; // pixels from the piece's cell where it is released
    std::int32_t Dy;
    std::int32_t ExitFirst;
    TRelease Expected;
};

// 1 x 1 block B at map (5, 5); 2 x 2 block F at map (5, 5) and at the edges.
const TReleaseCase releaseCases[] = {
    {"StaysInItsCell", {'B', 1, 1, 5, 5}, 0, 0, 1, {{5, 5}, {'B', '?', 0}, false}},
    {"NineteenRightStays", {'B', 1, 1, 5, 5}, 19, 0, 1, {{5, 5}, {'B', '?', 0}, false}},
    {"TwentyRightMoves", {'B', 1, 1, 5, 5}, 20, 0, 1, {{6, 5}, {'B', 'R', 1}, false}},
    {"TwentyLeftStays", {'B', 1, 1, 5, 5}, -20, 0, 1, {{5, 5}, {'B', '?', 0}, false}},
    {"TwentyOneLeftMoves", {'B', 1, 1, 5, 5}, -21, 0, 1, {{4, 5}, {'B', 'L', 1}, false}},
    {"TwentyDownMoves", {'B', 1, 1, 5, 5}, 0, 20, 1, {{5, 6}, {'B', 'D', 1}, false}},
    {"TwoCellsUp", {'B', 1, 1, 5, 6}, 0, -80, 1, {{5, 4}, {'B', 'U', 2}, false}},
    // A 1 x 1 block outside the board only snaps; it never lands.
    {"SmallBlockPastTheEdgeSnaps", {'A', 1, 1, 4, 4}, -1, 0, 0, {{4, 4}, {'A', '?', 0}, false}},
    {"SquareInsideSnaps", {'F', 2, 2, 5, 5}, 25, 0, 1, {{6, 5}, {'F', 'R', 1}, false}},
    {"SquareOnePixelPastTheTop", {'F', 2, 2, 5, 4}, 0, -1, 1, {{5, 1}, {'F', 'U', 3}, true}},
    {"SquarePastTheTopFromLower", {'F', 2, 2, 5, 5}, 0, -41, 1, {{5, 1}, {'F', 'U', 4}, true}},
    {"SquarePastTheBottom", {'F', 2, 2, 5, 7}, 0, 1, 1, {{5, 10}, {'F', 'D', 3}, true}},
    {"SquarePastTheLeft", {'F', 2, 2, 4, 4}, -1, 0, 0, {{1, 4}, {'F', 'L', 3}, true}},
    {"SquarePastTheRight", {'F', 2, 2, 6, 6}, 1, 0, 2, {{9, 6}, {'F', 'R', 3}, true}},
    // Left of the board is tested before above it.
    {"LeftWinsOverUp", {'F', 2, 2, 4, 4}, -1, -1, 0, {{1, 4}, {'F', 'L', 3}, true}},
    // A landing cell no single slide reaches: the block goes back.
    {"NoStraightSlideStays", {'F', 2, 2, 6, 4}, 0, -1, 0, {{6, 4}, {'F', '?', 0}, false}},
};

// Failure messages name the case rather than dumping its bytes.
void PrintTo(const TReleaseCase& t, std::ostream* out)
{
    *out << t.Name;
}

class PixelRelease : public ::testing::TestWithParam<TReleaseCase> {};

TEST_P(PixelRelease, TurnsThePixelPositionIntoAMove)
{
    const TReleaseCase& t = GetParam();
    const TRelease got =
        ReleaseBlock(t.Piece, PixelX(t.Piece.Col) + t.Dx, PixelY(t.Piece.Row) + t.Dy, origin, t.ExitFirst);
    EXPECT_EQ(got.Target, t.Expected.Target);
    EXPECT_EQ(got.Move, t.Expected.Move);
    EXPECT_EQ(got.Won, t.Expected.Won);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixelRelease, ::testing::ValuesIn(releaseCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(PictureName, NumbersEachSizeOnItsOwn)
{
    EXPECT_EQ(PictureName(2, 2, 1), "pic22_1");
    EXPECT_EQ(PictureName(1, 2, 3), "pic12_3");
}

} // namespace
