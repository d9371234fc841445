/*
 * Checks pixel by pixel what the board draws into its back buffer: the wall with its rounded
 * corners and exit opening, the hatched landing area, block fills and pictures, and that the
 * visible control shows that buffer. At reads the back buffer, and Mismatches counts the pixels of
 * a rectangle that differ from a rule lambda giving the expected colour per pixel. BoundaryTest
 * runs one puzzle per exit side. The other tests drive a drag or a reset through the form and then
 * compare images.
 */
#include "GameTestSupport.h"
#include "HatchTile.h"

namespace {

constexpr QRgb Background = 0xffc0dcc0u;
constexpr QRgb Black = 0xff000000u;
constexpr QRgb Grey = 0xff808080u;

QRgb At(const TForm1& form, std::int32_t x, std::int32_t y)
{
    // Forcing full alpha lets a pixel match the opaque constants above whatever alpha the image
    // holds.
    return form.backImage->Image().pixel(x, y) | 0xff000000u;
}

// Counts the pixels of a rectangle (inclusive bounds) that differ from what
// the rule expects.
template <typename Rule>
std::int32_t Mismatches(const TForm1& form, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Rule expected)
{
    std::int32_t wrong = 0;
    for (std::int32_t y = y1; y <= y2; ++y) {
        for (std::int32_t x = x1; x <= x2; ++x) {
            // Counting instead of stopping at the first difference reports how much of the area is
            // wrong.
            wrong += At(form, x, y) != expected(x, y) ? 1 : 0;
        }
    }
    return wrong;
}

} // namespace

struct TSideCase {
    std::int32_t puzzle;
    char side;
    QRect opening;   // inclusive pixel bounds of the cut in the wall
    QRect hatch;     // inclusive pixel bounds of the hatched landing area
};

// Googletest uses this to name a failing parameter instead of dumping its bytes.
inline void PrintTo(const TSideCase& c, std::ostream* out)
{
    *out << "puzzle " << c.puzzle << " exit " << c.side;
}

class BoundaryTest : public GameTest, public ::testing::WithParamInterface<TSideCase> {};

TEST_P(BoundaryTest, WallOpeningAndLandingAreaFallOnTheirPixels)
{
    const TSideCase c = GetParam();
    SelectPuzzle(c.puzzle);
    ASSERT_EQ(form->board->ExitSide(), c.side);
    // Wall and landing area alone, without blocks over them.
    form->PaintBGColor();
    form->DrawBoundary(*form->board);
    form->FindLandingCoordinates(*form->board);
    form->DrawLandingArea();

    const auto inOpening = [&](std::int32_t x, std::int32_t y) { return c.opening.contains(x, y); };
    const auto inHatch = [&](std::int32_t x, std::int32_t y) { return c.hatch.contains(x, y); };
    // Inside the hatch rectangle the expected colour follows the OnHatchTile pattern; elsewhere it
    // is the caller's fallback.
    const auto hatchOr = [&](std::int32_t x, std::int32_t y, QRgb otherwise) {
        if (inHatch(x, y)) {
            return OnHatchTile(x, y) ? Grey : Background;
        }
        return otherwise;
    };
    // The playing area stays background.
    EXPECT_EQ(Mismatches(*form, 136, 129, 295, 328, [](std::int32_t, std::int32_t) { return Background; }), 0);
    // The wall band, except at the rounded outer corners and the opening.
    const auto corner = [](std::int32_t x, std::int32_t y) {
        // Each pixel is measured from the centre of its nearest corner. At (129,122) the offset is
        // -3,-3, and 9+9=18>12 makes it background. At (130,123) it is -2,-2, and 8≤12 keeps it
        // black, as the checks below expect.
        const std::int32_t cx = x < 200 ? 132 : 299;
        const std::int32_t cy = y < 200 ? 125 : 332;
        const bool outside = (x < 132 || x > 299) && (y < 125 || y > 332);
        return outside && (x - cx) * (x - cx) + (y - cy) * (y - cy) > 12; // radius 3.5
    };
    const auto wall = [&](std::int32_t x, std::int32_t y) {
        // The band lies between the outer and inner rectangles and is seven pixels thick, for
        // example x 129 to 135.
        const bool outer = x >= 129 && x <= 302 && y >= 122 && y <= 335;
        const bool inner = x >= 136 && x <= 295 && y >= 129 && y <= 328;
        const bool band = outer && !inner;
        if (!band || inOpening(x, y) || corner(x, y)) {
            return hatchOr(x, y, Background);
        }
        return Black;
    };
    // This covers the whole 440 by 465 control, so a stray pixel anywhere outside the band also
    // fails.
    EXPECT_EQ(Mismatches(*form, 0, 0, 439, 464, wall), 0);
    // The corner pixels themselves are rounded off, their neighbours inside are not.
    EXPECT_EQ(At(*form, 129, 122), Background);
    EXPECT_EQ(At(*form, 302, 335), Background);
    EXPECT_EQ(At(*form, 130, 123), Black);
    EXPECT_EQ(At(*form, 301, 334), Black);
    const TRect& landing = form->board->LandingRect;
    EXPECT_EQ(landing.Left, c.hatch.left());
    EXPECT_EQ(landing.Top, c.hatch.top());
    // The landing rectangle's Right and Bottom lie two pixels past the hatch's inclusive bounds.
    // For puzzle 1 the hatch ends at x 254, so Right is 256.
    EXPECT_EQ(landing.Right - 2, c.hatch.right());
    EXPECT_EQ(landing.Bottom - 2, c.hatch.bottom());
}

INSTANTIATE_TEST_SUITE_P(
    ExitSides, BoundaryTest,
    ::testing::Values(
        // U 1 2: x from one pixel left of column 1 to the right edge of column 2.
        TSideCase{1, 'U', QRect(QPoint(175, 122), QPoint(255, 129)), QRect(QPoint(176, 9), QPoint(254, 87))},
        // L 0 1: rows 0 and 1 exactly.
        TSideCase{2, 'L', QRect(QPoint(129, 129), QPoint(136, 208)), QRect(QPoint(16, 129), QPoint(94, 207))},
        // R 3 4.
        TSideCase{3, 'R', QRect(QPoint(296, 249), QPoint(303, 328)), QRect(QPoint(336, 249), QPoint(414, 327))},
        // D 1 2.
        TSideCase{9, 'D', QRect(QPoint(175, 329), QPoint(255, 336)), QRect(QPoint(176, 369), QPoint(254, 447))}));

TEST_F(GameTest, ColourBlocksLeaveOnePixelSeamsAndPicturesFillTheirCells)
{
    form->UpdateImage();
    for (const auto& block : form->board->Blocks) {
        const TBlock& b = *block;
        // The last column and row of each block rectangle must stay background; this is the
        // one-pixel seam between neighbours.
        EXPECT_EQ(Mismatches(*form, b.Left, b.Top, b.Right - 1, b.Bottom - 1,
                             [&](std::int32_t x, std::int32_t y) {
                                 return x == b.Right - 1 || y == b.Bottom - 1 ? Background : b.Color;
                             }),
                  0)
            << b.Letter();
    }

    // Pictures: a synthetic picture per block, every pixel of which shows.
    for (const auto& block : form->board->Blocks) {
        // The picture is sized to the block's cells and filled with a colour that carries the
        // letter in its red channel, so each block is told apart.
        QImage picture(CellSize * block->CellsWide, CellSize * block->CellsHigh, QImage::Format_RGB32);
        picture.fill(qRgb(block->Letter(), 10, 20));
        block->Picture.Assign(picture);
    }
    form->options.blockStyle = 0;
    // With blockStyle 0, the test expects the blocks to be drawn from their Picture.
    form->UpdateImage();
    for (const auto& block : form->board->Blocks) {
        const TBlock& b = *block;
        const QRgb colour = qRgb(b.Letter(), 10, 20);
        EXPECT_EQ(Mismatches(*form, b.Left, b.Top, b.Right - 1, b.Bottom - 1,
                             [&](std::int32_t, std::int32_t) { return colour; }),
                  0)
            << b.Letter();
    }
    EXPECT_EQ(form->PaintBox1->Surface(), form->backImage->Image());
}

TEST_F(GameTest, WhatIsShownIsTheBackBuffer)
{
    // The press lands on J, whose Left is 176 before the drag, so a 24-pixel move should move it
    // 24 pixels.
    mouse->Press(216, 309);
    mouse->Move(240, 309);
    const QImage shown = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, form->backImage->Image());
    // A repaint shows the block where it was caught in mid-drag.
    form->repaint();
    EXPECT_EQ(form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32), form->backImage->Image());
    EXPECT_EQ(FindBlock(*form, 'J')->Left, 176 + 24);
    mouse->Release(240, 309);
}

TEST_F(GameTest, DraggingOverTheLandingAreaAndBackLeavesNoTrail)
{
    // All solution moves but the last are played; the last slides the square block up into the
    // landing area.
    const auto moves = SolvePuzzle(*form->puzzles, 1);
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        Slide(moves[i]);
    }
    ASSERT_EQ(moves.back().Direction, 'U');
    TBlock* square = SquareBlock(*form);
    const std::int32_t x = square->Left + 40;
    const std::int32_t y = square->Top + 40;
    const std::int32_t top = square->Top;
    mouse->Press(x, y);
    for (std::int32_t dy = 0; dy <= 250; dy += 7) {
        mouse->Move(x, y - dy);
    }
    EXPECT_EQ(square->Top, form->board->LandingRect.Top);
    for (std::int32_t dy = 250; dy >= 0; dy -= 11) {
        mouse->Move(x, y - dy);
    }
    mouse->Move(x, y);
    mouse->Release(x, y);
    EXPECT_EQ(square->Top, top);
    EXPECT_FALSE(form->solved());
    // The image is copied because UpdateImage redraws into the same buffer; any trail would differ
    // from the fresh redraw.
    const QImage afterDrag = form->backImage->Image().copy();
    form->UpdateImage();
    EXPECT_EQ(afterDrag, form->backImage->Image());
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(GameTest, GameStartClearsTheScreenBeforeTheFullRedraw)
{
    // The redraw of a game start covers the whole board control.
    form->PaintBox1->Canvas().Brush = TBrush{TBrushStyle::Solid, qRgb(1, 2, 3)};
    // Any pixel the reset's redraw misses keeps this colour and breaks the comparison below.
    form->PaintBox1->Canvas().FillRect(0, 0, 440, 465);
    form->btResetClick();
    EXPECT_EQ(form->PaintBox1->Surface(), form->backImage->Image());
    EXPECT_EQ(form->PaintBox1->Canvas().Brush.Color | 0xff000000u, Background);
}
