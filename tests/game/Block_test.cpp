/*
 * Checks a single block's place and drawing, and the plain fields of the board record. A block is
 * built from a drag context, a letter, its width and height in cells, and its column and row, and
 * takes its pixel rectangle from the context's origin with 40 pixels a cell. A drag starts with
 * BeginDrag, which reads the press point from the context, and goes on with DragTo, which moves
 * the rectangle without changing the cell. Drawing tests paint into a 440 × 465 image filled with
 * Paper and measure which pixels took a colour.
 */
#include "BoardTestSupport.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>

namespace {

// The fill colour of the test images.
constexpr QRgb Paper = 0xff102030u;

// The bounding box and count of the pixels that differ from the paper colour.
struct TPainted {
    // Left and Top start far beyond any pixel and Right and Bottom at −1, so the first match sets
    // all four; with no match they keep these values and Count stays 0.
    std::int32_t Left = 1 << 30;
    std::int32_t Top = 1 << 30;
    std::int32_t Right = -1; // last painted column
    std::int32_t Bottom = -1;
    std::int64_t Count = 0;
    bool operator==(const TPainted&) const = default;
};

// Visits every pixel and gathers those equal to colour, ignoring alpha by making both opaque
// before comparing.
TPainted PaintedPixels(const QImage& image, QRgb colour)
{
    TPainted p;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u)) {
                p.Left = std::min(p.Left, x);
                p.Top = std::min(p.Top, y);
                p.Right = std::max(p.Right, x);
                p.Bottom = std::max(p.Bottom, y);
                ++p.Count;
            }
        }
    }
    return p;
}

QImage BackBuffer()
{
    QImage image(440, 465, QImage::Format_RGB32);
    image.fill(Paper);
    return image;
}

// The expected rectangles fit Left = 136 + (Col − 4) × 40 and Top = 129 + (Row − 4) × 40: the 2 ×
// 2 block at column 5, row 4 spans 176..256 by 129..209.
TEST(Block, RectangleFollowsTheBoardOriginAndCell)
{
    const TDragContext context = GameContext();
    const TBlock square(context, 'F', 2, 2, 5, 4);
    EXPECT_EQ(std::tie(square.Left, square.Top, square.Right, square.Bottom), std::make_tuple(176, 129, 256, 209));
    const TBlock tall(context, 'A', 1, 2, 4, 7);
    EXPECT_EQ(std::tie(tall.Left, tall.Top, tall.Right, tall.Bottom), std::make_tuple(136, 249, 176, 329));
    const TBlock wide(context, 'H', 2, 1, 6, 8);
    EXPECT_EQ(std::tie(wide.Left, wide.Top, wide.Right, wide.Bottom), std::make_tuple(216, 289, 296, 329));
}

// With the origin moved to (10, 20), column 6 gives 10 + 2 × 40 = 90 and row 8 gives 20 + 4 × 40 =
// 180.
TEST(Block, UpdatePositionReadsTheCurrentOrigin)
{
    TDragContext context = GameContext();
    TBlock block(context, 'B', 1, 1, 4, 4);
    context.shiftX = 10;
    context.shiftY = 20;
    block.Col = 6;
    block.Row = 8;
    block.UpdatePosition();
    EXPECT_EQ(std::tie(block.Left, block.Top, block.Right, block.Bottom), std::make_tuple(90, 180, 130, 220));
}

// One drag: the movable axes, the pointer steps from the press point, and the axis and top-left
// corner expected after them.
struct TDragCase {
    const char* Name;
    std::int32_t MovableAxes;
    std::vector<std::pair<std::int32_t, std::int32_t>> PointerOffsets; // from the press point
    char Axis;
    std::int32_t Left;
    std::int32_t Top;
};

// A 1 x 1 block at (176, 129) grabbed at (190, 140).
const TDragCase dragCases[] = {
    {"TieLocksVertical", 2, {{3, -3}}, 'V', 176, 126},
    {"NoMovementLocksVertical", 2, {{0, 0}}, 'V', 176, 129},
    {"WiderLocksHorizontal", 2, {{4, -3}}, 'H', 180, 129},
    {"HorizontalKeepsTopLater", 2, {{4, -3}, {5, 30}, {1, -35}}, 'H', 177, 129},
    {"VerticalKeepsLeftLater", 2, {{1, 2}, {30, 5}}, 'V', 176, 134},
    {"OneAxisFollowsBoth", 1, {{12, 0}, {25, -7}}, 'U', 201, 122},
    {"NoAxisFollowsBoth", 0, {{-3, 4}}, 'U', 173, 133},
};

class Drag : public ::testing::TestWithParam<TDragCase> {};

TEST_P(Drag, LocksTheAxisAtTheFirstStep)
{
    const TDragCase& t = GetParam();
    TDragContext context = GameContext();
    TBlock block(context, 'A', 1, 1, 5, 4);
    // The press at (190, 140) on the block at (176, 129) gives a grab offset of (14, 11);
    // BeginDrag also resets the leftover 'H' to 'U'.
    context.downX = 190;
    context.downY = 140;
    context.movableAxes = t.MovableAxes;
    block.Axis = 'H'; // left over from an earlier drag
    block.BeginDrag();
    EXPECT_EQ(std::tie(block.GrabX, block.GrabY, block.Axis), std::make_tuple(14, 11, 'U'));
    // With two axes the first step locks H only when |dx| > |dy|, and a tie or no movement locks
    // V; later steps move only along that axis, so HorizontalKeepsTopLater ends at Left 177 from
    // its last dx of 1. With fewer axes it stays 'U' and follows both, so (25, −7) puts the block
    // at (201, 122).
    for (const auto& [dx, dy] : t.PointerOffsets) {
        block.DragTo(190 + dx, 140 + dy);
    }
    EXPECT_EQ(block.Axis, t.Axis);
    EXPECT_EQ(std::tie(block.Left, block.Top), std::tie(t.Left, t.Top));
    // The block keeps its 40 × 40 size while dragged.
    EXPECT_EQ(std::tie(block.Right, block.Bottom), std::make_tuple(t.Left + 40, t.Top + 40));
    // The cell changes only when the release snaps the block.
    EXPECT_EQ(std::tie(block.Col, block.Row), std::make_tuple(5, 4));
}

INSTANTIATE_TEST_SUITE_P(Axes, Drag, ::testing::ValuesIn(dragCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(Block, PrevRectIsTheRectangleBeforeTheStepOnePixelLarger)
{
    TDragContext context = GameContext();
    TBlock block(context, 'E', 1, 2, 4, 5);
    context.downX = 150;
    context.downY = 200;
    context.movableAxes = 1;
    block.BeginDrag();
    // Block E spans 136..176 by 169..249 and follows the pointer freely; after 7 pixels down
    // PrevRect is the rectangle before the step with Right and Bottom one larger, and after 8 more
    // it is 176..257 while the block sits at 184..264.
    block.DragTo(150, 207);
    EXPECT_EQ(block.PrevRect, (TRect{136, 169, 177, 250}));
    block.DragTo(150, 215);
    EXPECT_EQ(block.PrevRect, (TRect{136, 176, 177, 257}));
    EXPECT_EQ(std::tie(block.Top, block.Bottom), std::make_tuple(184, 264));
}

TEST(Block, DrawColorLeavesASeamAtTheRightAndBottom)
{
    const TDragContext context = GameContext();
    TBlock block(context, 'D', 1, 1, 5, 4);
    block.SetColor(BlockColor('D'));
    QImage image = BackBuffer();
    TCanvas canvas(image);
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Width = 7;
    canvas.Brush.Style = TBrushStyle::DiagCross;
    // The block spans 176..216 by 129..169, yet only 39 × 39 pixels are filled from its corner;
    // the wide pen and cross brush set before leave no other mark, and the canvas ends with a
    // clear 1-pixel pen and a solid brush.
    block.DrawColor(canvas);
    EXPECT_EQ(PaintedPixels(image, 0xff0000ffu), (TPainted{176, 129, 214, 167, 39 * 39}));
    EXPECT_EQ(PaintedPixels(image, Paper).Count, 440 * 465 - 39 * 39);
    EXPECT_EQ(canvas.Pen.Style, TPenStyle::Clear);
    EXPECT_EQ(canvas.Pen.Width, 1);
    EXPECT_EQ(canvas.Brush.Style, TBrushStyle::Solid);
}

TEST(Block, EraseWithTheClearPenPaintsExactlyThePreviousRectangle)
{
    TDragContext context = GameContext();
    TBlock block(context, 'F', 2, 2, 5, 5);
    context.downX = 200;
    context.downY = 200;
    context.movableAxes = 2;
    block.BeginDrag();
    block.DragTo(213, 203);
    QImage image = BackBuffer();
    TCanvas canvas(image);
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Style = TBrushStyle::DiagCross;
    canvas.Brush.Color = 0xff808080u;
    // A first step of (13, 3) on two axes locks H, and Erase fills exactly the 80 × 80 rectangle
    // from before that step in BackgroundColor, whatever brush it found.
    block.Erase(canvas);
    // The rectangle before the step was 176..255 by 169..248.
    EXPECT_EQ(PaintedPixels(image, BackgroundColor), (TPainted{176, 169, 255, 248, 80 * 80}));
    EXPECT_EQ(canvas.Pen.Style, TPenStyle::Clear);
    EXPECT_EQ(canvas.Pen.Color | 0xff000000u, BackgroundColor);
    EXPECT_EQ(canvas.Brush.Style, TBrushStyle::Solid);
}

TEST(Block, EraseKeepsAVisiblePenAsItFindsIt)
{
    TDragContext context = GameContext();
    TBlock block(context, 'B', 1, 1, 4, 4);
    context.movableAxes = 1;
    // The pointer goes to the block's own corner, 136, 129, with no BeginDrag; the visible pen
    // paints 41 × 41 from there, against the block's 40 × 40, keeping the pen solid but at width
    // 1.
    block.DragTo(136, 129);
    QImage image = BackBuffer();
    TCanvas canvas(image);
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Width = 7;
    block.Erase(canvas);
    // A visible 1-pixel pen in background colour paints one pixel more each way.
    EXPECT_EQ(PaintedPixels(image, BackgroundColor), (TPainted{136, 129, 176, 169, 41 * 41}));
    EXPECT_EQ(canvas.Pen.Style, TPenStyle::Solid);
    EXPECT_EQ(canvas.Pen.Width, 1);
}

TEST(Block, DrawPictureCoversTheWholeRectangle)
{
    const TDragContext context = GameContext();
    TBlock block(context, 'I', 2, 1, 6, 7);
    // An all-green 80 × 40 picture for the 2 × 1 block at column 6, row 7, whose rectangle starts
    // at 216, 249; all 3,200 pixels land on it.
    block.Picture.SetSize(80, 40);
    block.Picture.Canvas().Brush.Color = 0xff00ff00u;
    block.Picture.Canvas().FillRect(0, 0, 80, 40);
    QImage image = BackBuffer();
    TCanvas canvas(image);
    block.DrawPicture(canvas);
    EXPECT_EQ(PaintedPixels(image, 0xff00ff00u), (TPainted{216, 249, 295, 288, 80 * 40}));
}

TEST(Block, ColourTable)
{
    // Each letter A to J has its own fixed, opaque colour.
    const std::pair<char, QRgb> table[] = {
        {'A', 0xffffff00u}, {'B', 0xffff0000u}, {'C', 0xff008000u}, {'D', 0xff0000ffu}, {'E', 0xff800080u},
        {'F', 0xff00ff00u}, {'G', 0xff800000u}, {'H', 0xff008080u}, {'I', 0xffff00ffu}, {'J', 0xff000080u},
    };
    for (const auto& [letter, colour] : table) {
        EXPECT_EQ(BlockColor(letter), colour) << letter;
    }
}

// A default board has no blocks and a zero exit, grade, frame and landing rectangle.
TEST(Board, FreshRecordIsEmptyAndZero)
{
    const TBoard board;
    EXPECT_TRUE(board.Blocks.empty());
    EXPECT_EQ(board.ExitSide(), 0);
    EXPECT_EQ(board.ExitFirst(), 0);
    EXPECT_EQ(board.ExitLast(), 0);
    EXPECT_EQ(board.Grade(), 0);
    EXPECT_EQ(board.Frame, TRect{});
    EXPECT_EQ(board.LandingRect, TRect{});
}

// Each setter is checked only by reading the same values back from its field or getter.
TEST(Board, SettersStoreWhatTheyAreGiven)
{
    TBoard board;
    board.SetFrame(1, 2, 3, 4);
    board.SetLandingRect(5, 6, 7, 8);
    board.SetExit('L', 3, 4);
    board.SetGrade(50);
    EXPECT_EQ(board.Frame, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(board.LandingRect, (TRect{5, 6, 7, 8}));
    EXPECT_EQ(std::make_tuple(board.ExitSide(), board.ExitFirst(), board.ExitLast()), std::make_tuple('L', 3, 4));
    EXPECT_EQ(board.Grade(), 50);
}

} // namespace
