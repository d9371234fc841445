/*
 * Tests for TCanvas drawing on a QImage: rectangles under each pen and brush style, the
 * diagonal-cross hatch, wide and thin pen lines, bitmap Draw and CopyRect. Each test fills an
 * image with Paper, draws, then reads the pixels back, either as a picture of characters through
 * Picture or as counts of red pixels per column through ColumnOf, so the expectations can be
 * written as small drawings. Pixels are compared with their alpha forced to full, so images with
 * and without an alpha channel read alike.
 */
#include "HatchTile.h"
#include "platform/Canvas.h"

#include <QColor>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Four distinct opaque colours, so each painted pixel maps to exactly one symbol and any pixel
// left untouched reads as paper.
constexpr QRgb Paper = 0xff102030u;
constexpr QRgb Red = 0xffff0000u;
constexpr QRgb Blue = 0xff0000ffu;
constexpr QRgb Grey = 0xff808080u;

// Defaults to RGB32; the format tests pass other formats to check drawing does not depend on the
// pixel layout.
QImage PaperImage(std::int32_t width, std::int32_t height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(QColor::fromRgba(Paper));
    return image;
}

// The image as rows of characters: '.' paper, 'R' red, 'B' blue, '#' grey,
// '?' anything else.
std::vector<std::string> Picture(const QImage& image)
{
    const std::map<QRgb, char> symbols = {{Paper, '.'}, {Red, 'R'}, {Blue, 'B'}, {Grey, '#'}};
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < image.width(); ++x) {
            // Forcing the alpha byte to full lets a pixel read from any format match the opaque
            // keys of the map.
            const auto it = symbols.find(image.pixel(x, y) | 0xff000000u);
            row += it == symbols.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// One Rectangle call on an 8 x 6 image and the whole picture it must leave.
struct TRectangleCase {
    const char* Name;
    TPenStyle PenStyle;
    TBrushStyle BrushStyle;
    std::int32_t X1, Y1, X2, Y2;
    std::vector<std::string> Expected;
};

// With a solid pen the rectangle covers columns X1..X2-1 and rows Y1..Y2-1, pen on the border and
// brush inside; with a clear pen the brush covers only X1..X2-2 and Y1..Y2-2, so 1,1,6,5 fills
// columns 1..4 and rows 1..3, and 2,2,3,3 fills nothing.
const TRectangleCase rectangleCases[] = {
    {"VisiblePen", TPenStyle::Solid, TBrushStyle::Solid, 1, 1, 6, 5,
     {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}},
    {"ClearPen", TPenStyle::Clear, TBrushStyle::Solid, 1, 1, 6, 5,
     {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}},
    {"ClearBrushDrawsOnlyTheBorder", TPenStyle::Solid, TBrushStyle::Clear, 1, 1, 6, 5,
     {"........", ".RRRRR..", ".R...R..", ".R...R..", ".RRRRR..", "........"}},
    {"ClippedAtTopLeft", TPenStyle::Solid, TBrushStyle::Solid, -3, -2, 3, 3,
     {"BBR.....", "BBR.....", "RRR.....", "........", "........", "........"}},
    {"ClippedAtBottomRight", TPenStyle::Solid, TBrushStyle::Solid, 5, 3, 12, 9,
     {"........", "........", "........", ".....RRR", ".....RBB", ".....RBB"}},
    {"ClearPenClippedAtBottomRight", TPenStyle::Clear, TBrushStyle::Solid, 6, 4, 20, 20,
     {"........", "........", "........", "........", "......BB", "......BB"}},
    {"EntirelyOutside", TPenStyle::Solid, TBrushStyle::Solid, 9, 1, 14, 4,
     {"........", "........", "........", "........", "........", "........"}},
    {"ClearPenSingleCellPaintsNothing", TPenStyle::Clear, TBrushStyle::Solid, 2, 2, 3, 3,
     {"........", "........", "........", "........", "........", "........"}},
};

class Rectangle : public ::testing::TestWithParam<TRectangleCase> {};

TEST_P(Rectangle, PaintsThePlatformPixelRange)
{
    const TRectangleCase& t = GetParam();
    QImage image = PaperImage(8, 6);
    TCanvas canvas(image);
    // Width 1, so the border is one pixel thick.
    canvas.Pen = TPen{1, Red, t.PenStyle};
    canvas.Brush = TBrush{t.BrushStyle, Blue};
    canvas.Rectangle(t.X1, t.Y1, t.X2, t.Y2);
    EXPECT_EQ(Picture(image), t.Expected);
}

INSTANTIATE_TEST_SUITE_P(Canvas, Rectangle, ::testing::ValuesIn(rectangleCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(Hatch, TilesFromTheImageOriginAndLeavesTheRestAlone)
{
    struct TCase {
        std::int32_t X1, Y1, X2, Y2;
    };
    // Rectangles at different offsets: the lines stay put on the image.
    const TCase cases[] = {{0, 0, 25, 19}, {5, 3, 21, 17}, {-4, -9, 11, 7}, {13, 2, 14, 30}};
    // The cases include rectangles reaching past every side of the 24 x 18 image and one too thin
    // to paint anything.
    for (const TCase& t : cases) {
        QImage image = PaperImage(24, 18);
        TCanvas canvas(image);
        canvas.Pen.Style = TPenStyle::Clear;
        canvas.Brush = TBrush{TBrushStyle::DiagCross, Grey};
        canvas.Rectangle(t.X1, t.Y1, t.X2, t.Y2);
        const auto picture = Picture(image);
        for (std::int32_t y = 0; y < image.height(); ++y) {
            for (std::int32_t x = 0; x < image.width(); ++x) {
                // Same clear-pen range as the rectangle cases: for 13,2,14,30 the range is column
                // 13 to 12, empty, so the whole image must stay paper; OnHatchTile is given image
                // coordinates, not coordinates relative to the rectangle.
                const bool inside = x >= t.X1 && x <= t.X2 - 2 && y >= t.Y1 && y <= t.Y2 - 2;
                const char expected = inside && OnHatchTile(x, y) ? '#' : '.';
                EXPECT_EQ(picture[y][x], expected)
                    << "rectangle " << t.X1 << ',' << t.Y1 << ',' << t.X2 << ',' << t.Y2 << " pixel " << x << ',' << y;
            }
        }
    }
}

TEST(Hatch, LinesRunOnBothDiagonals)
{
    QImage image = PaperImage(32, 32);
    TCanvas canvas(image);
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush = TBrush{TBrushStyle::DiagCross, Grey};
    // With a clear pen, 0..33 covers columns and rows 0..31, the whole 32 x 32 image.
    canvas.Rectangle(0, 0, 33, 33);
    const auto picture = Picture(image);
    // The main diagonal and the anti-diagonal through (8, 0) are whole lines.
    for (std::int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(picture[i][i], '#') << i;
    }
    for (std::int32_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(picture[i][8 - i], '#') << i;
    }
    // Between the lines the paper shows: one row has four grey pixels per 8.
    EXPECT_EQ(std::count(picture[2].begin(), picture[2].end(), '#'), 8);
    // Consistent with lines every 8 pixels on both diagonals: row 2 meets them at x 2 and 6 of
    // each 8, eight in all, while in row 4 both diagonals pass through x 4 of each 8, so the count
    // halves.
    EXPECT_EQ(std::count(picture[4].begin(), picture[4].end(), '#'), 4);
}

// How many pixels of column x (rows 0..height-1) the pen painted, and the
// first and last painted row.
struct TColumn {
    // The defaults, count 0 and no first or last row, are what an untouched column gives; the
    // defaulted equality lets one EXPECT_EQ compare all three.
    std::int32_t Count = 0;
    std::int32_t First = -1;
    std::int32_t Last = -1;
    bool operator==(const TColumn&) const = default;
};

TColumn ColumnOf(const QImage& image, std::int32_t x)
{
    TColumn column;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        if ((image.pixel(x, y) | 0xff000000u) == Red) {
            // First is set only by the first red pixel from the top; Last is overwritten each time
            // and so ends at the lowest.
            column.First = column.First < 0 ? y : column.First;
            column.Last = y;
            ++column.Count;
        }
    }
    return column;
}

TEST(WidePen, HorizontalLineIsSevenPixelsHighWithRoundEnds)
{
    QImage image = PaperImage(60, 40);
    TCanvas canvas(image);
    canvas.Pen = TPen{7, Red, TPenStyle::Solid};
    canvas.MoveTo(10, 20);
    canvas.LineTo(40, 20);
    for (std::int32_t x = 10; x <= 40; ++x) {
        // A width of 7 centred on row 20 spans rows 17..23, three either side, along the whole
        // length including both end points.
        EXPECT_EQ(ColumnOf(image, x), (TColumn{7, 17, 23})) << x;
    }
    // Beyond each end the columns shrink like a disc of half the pen width.
    const std::pair<std::int32_t, TColumn> ends[] = {
        {41, {7, 17, 23}}, {42, {5, 18, 22}}, {43, {3, 19, 21}}, {44, {0, -1, -1}},
        {9, {7, 17, 23}},  {8, {5, 18, 22}},  {7, {3, 19, 21}},  {6, {0, -1, -1}},
    };
    for (const auto& [x, column] : ends) {
        EXPECT_EQ(ColumnOf(image, x), column) << x;
    }
    // Columns far from the line stay empty, so nothing strays across the image.
    EXPECT_EQ(ColumnOf(image, 0), TColumn{});
    EXPECT_EQ(ColumnOf(image, 59), TColumn{});
}

TEST(WidePen, FrameCornerIsRoundOutsideAndFullInside)
{
    QImage image = PaperImage(40, 40);
    TCanvas canvas(image);
    canvas.Pen = TPen{7, Red, TPenStyle::Solid};
    // Two strokes meet at 30,10; the picture rows checked below are around that corner.
    canvas.MoveTo(5, 10);
    canvas.LineTo(30, 10);
    canvas.LineTo(30, 35);
    const auto picture = Picture(image);
    // Outer corner around (30, 10): the square corner pixels stay paper.
    EXPECT_EQ(picture[7].substr(27, 7), "RRRRR..");
    EXPECT_EQ(picture[8].substr(27, 7), "RRRRRR.");
    EXPECT_EQ(picture[9].substr(27, 7), "RRRRRRR");
    EXPECT_EQ(picture[10].substr(27, 7), "RRRRRRR");
    // The wall band to the right: x 27..33 for the vertical stroke.
    EXPECT_EQ(picture[25].substr(26, 9), ".RRRRRRR.");
    // Inside the corner the band is whole.
    EXPECT_EQ(picture[13].substr(20, 14), "RRRRRRRRRRRRRR");
    EXPECT_EQ(picture[14].substr(20, 14), ".......RRRRRRR");
}

TEST(WidePen, ClipsAtTheImageEdges)
{
    QImage image = PaperImage(20, 10);
    TCanvas canvas(image);
    canvas.Pen = TPen{7, Red, TPenStyle::Solid};
    // The band would span rows -2..4 and run beyond both sides; clipping leaves rows 0..4 in every
    // column, five pixels.
    canvas.MoveTo(-10, 1);
    canvas.LineTo(30, 1);
    for (std::int32_t x = 0; x < 20; ++x) {
        EXPECT_EQ(ColumnOf(image, x), (TColumn{5, 0, 4})) << x;
    }
}

TEST(ThinPen, LineLeavesOutItsEndPointAndMovesThePen)
{
    QImage image = PaperImage(8, 6);
    TCanvas canvas(image);
    canvas.Pen = TPen{1, Red, TPenStyle::Solid};
    canvas.MoveTo(1, 1);
    // Paints x 1..5 only; the end point 6,1 is left out, as the expected row 1 shows.
    canvas.LineTo(6, 1);
    canvas.MoveTo(6, 2);
    canvas.LineTo(6, 4);
    // A clear pen draws nothing but still moves the pen.
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.LineTo(2, 4);
    canvas.Pen.Style = TPenStyle::Solid;
    // The clear line still moved the pen to 2,4, so this paints 2,4 and 2,3 and leaves out 2,2.
    canvas.LineTo(2, 2);
    EXPECT_EQ(Picture(image),
              (std::vector<std::string>{"........", ".RRRRR..", "......R.", "..R...R.", "..R.....", "........"}));
}

// Red where x + y is even, blue elsewhere.
void Checker(TBitmap& bitmap, std::int32_t width, std::int32_t height)
{
    bitmap.SetSize(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Each FillRect of x..x+1 and y..y+1 fills exactly one pixel.
            bitmap.Canvas().Brush = TBrush{TBrushStyle::Solid, (x + y) % 2 == 0 ? Red : Blue};
            bitmap.Canvas().FillRect(x, y, x + 1, y + 1);
        }
    }
}

TEST(Draw, CopiesTheBitmapAtItsCornerClipped)
{
    struct TCase {
        std::int32_t X, Y;
        std::vector<std::string> Expected;
    };
    // At -1,-1 only the bitmap's lower row from its second column lands, at the image's top left:
    // bitmap cell 1,1 is red, 2,1 blue; at 6,0 the bitmap lies wholly right of the image.
    const TCase cases[] = {
        {1, 1, {"......", ".RBR..", ".BRB..", "......"}},
        {-1, -1, {"RB....", "......", "......", "......"}},
        {4, 2, {"......", "......", "....RB", "....BR"}},
        {6, 0, {"......", "......", "......", "......"}},
    };
    TBitmap bitmap;
    Checker(bitmap, 3, 2);
    for (const TCase& t : cases) {
        QImage image = PaperImage(6, 4);
        TCanvas canvas(image);
        canvas.Draw(t.X, t.Y, bitmap);
        EXPECT_EQ(Picture(image), t.Expected) << t.X << ',' << t.Y;
    }
    QImage image = PaperImage(6, 4);
    TCanvas canvas(image);
    // An empty bitmap draws nothing.
    canvas.Draw(0, 0, TBitmap{});
    EXPECT_EQ(Picture(image), (std::vector<std::string>(4, "......")));
}

TEST(CopyRect, CopiesPixelForPixelClippedToBothImages)
{
    struct TCase {
        std::int32_t X1, Y1, X2, Y2, SX, SY;
        std::vector<std::string> Expected;
    };
    // Source: red where x + y is even, blue elsewhere, but column 0 of the
    // source is grey so that an off-by-one in x shows.
    const TCase cases[] = {
        {1, 1, 4, 3, 0, 0, {"......", ".#BR..", ".#RB..", "......"}},
        {0, 0, 6, 4, 3, 2, {"BRB...", "RBR...", "BRB...", "......"}},
        {-2, -1, 2, 2, 0, 0, {"BR....", "RB....", "......", "......"}},
        {0, 0, 4, 4, -2, -1, {"......", "..#B..", "..#R..", "..#B.."}},
        {5, 3, 9, 9, 1, 1, {"......", "......", "......", ".....R"}},
    };
    TBitmap source;
    Checker(source, 6, 5);
    source.Canvas().Brush = TBrush{TBrushStyle::Solid, Grey};
    // Greying source column 0 makes a one-pixel shift in x visible.
    source.Canvas().FillRect(0, 0, 1, 5);
    for (const TCase& t : cases) {
        QImage image = PaperImage(6, 4);
        TCanvas canvas(image);
        // A negative source offset leaves paper where the source coordinate would be negative:
        // with -2,-1 the grey column 0 lands at x 2, rows 1..3; with 1,1 at 5,3 only one pixel
        // fits and source 1,1 is red.
        canvas.CopyRect(t.X1, t.Y1, t.X2, t.Y2, source.Canvas(), t.SX, t.SY);
        EXPECT_EQ(Picture(image), t.Expected) << t.X1 << ',' << t.Y1 << " from " << t.SX << ',' << t.SY;
    }
}

TEST(Canvas, DrawsOnImagesOfAnyPixelFormat)
{
    // Both 32-bit and 24-bit layouts, with and without alpha, and premultiplied alpha.
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888,
                                      QImage::Format_BGR888, QImage::Format_ARGB32_Premultiplied};
    const std::vector<std::string> expected = {"..........", ".RRRRR....", ".RBBBR....", ".RRRRR#...",
                                               "......#...", "..........", ".........."};
    for (const QImage::Format format : formats) {
        QImage image = PaperImage(10, 7, format);
        const QRgb paper = Paper;
        TCanvas canvas(image);
        canvas.Pen = TPen{1, Red, TPenStyle::Solid};
        canvas.Brush = TBrush{TBrushStyle::Solid, Blue};
        canvas.Rectangle(1, 1, 6, 4);
        canvas.Pen.Color = Grey;
        canvas.MoveTo(6, 3);
        // The line runs just right of the rectangle and paints 6,3 and 6,4, leaving out its end
        // point 6,5.
        canvas.LineTo(6, 5);
        ASSERT_FALSE(image.isNull());
        std::vector<std::string> picture;
        for (std::int32_t y = 0; y < image.height(); ++y) {
            std::string row;
            for (std::int32_t x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xff000000u;
                row += pixel == paper ? '.' : pixel == Red ? 'R' : pixel == Blue ? 'B' : pixel == Grey ? '#' : '?';
            }
            picture.push_back(row);
        }
        EXPECT_EQ(picture, expected) << "format " << format;
    }
}

} // namespace

namespace {

TEST(CopyRect, ReadsASourceOfAnotherPixelFormat)
{
    QImage from = PaperImage(4, 2, QImage::Format_RGB888);
    from.setPixelColor(1, 0, QColor::fromRgba(Red));
    from.setPixelColor(3, 1, QColor::fromRgba(Blue));
    const TCanvas source(from);
    QImage image = PaperImage(5, 2);
    TCanvas canvas(image);
    // Destination x 1..4 takes source x 0..3, so the red at source 1,0 lands at 2,0 and the blue
    // at 3,1 at 4,1.
    canvas.CopyRect(1, 0, 5, 2, source, 0, 0);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{"..R..", "....B"}));
    // The source keeps its own format.
    EXPECT_EQ(from.format(), QImage::Format_RGB888);
}

} // namespace
