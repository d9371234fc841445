/*
 * Checks the scrolling title's three pictures: a background strip graded from the background
 * colour at both edges to the font colour, a text strip holding the text in a key colour between
 * two margins one control-width wide, and the render that shows the background strip wherever the
 * text strip, shifted by the current offset, holds the key. Other tests step the offset by hand
 * through whole cycles, 3 pixels left per tick and back to 0 once the text has left, and check
 * that the control paints what Render composes.
 */
#include "about/ScrollText.h"

#include <QFont>
#include <QImage>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace std::chrono_literals;

namespace {

// The title's size in the About box, so the strips are checked at the size the box uses.
constexpr int W = 233;
constexpr int H = 41;
const QRgb white = qRgb(255, 255, 255);
const QRgb skyBlue = qRgb(0xA6, 0xCA, 0xF0);
const QRgb green = qRgb(0, 0x80, 0);
const QRgb red = qRgb(0xFF, 0, 0);

QFont TitleFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(37);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    return font;
}

// A scrolling text that only moves when the test says so.
struct TStillScrollText {
    explicit TStillScrollText(const QString& text, QRgb font = white, QRgb background = skyBlue)
    {
        // An hour-long interval keeps the timer away, so X changes only through the test's own
        // Tick calls.
        control.SetInterval(1h);
        control.resize(W, H);
        control.setFont(TitleFont());
        control.SetFontColor(QColor::fromRgb(font));
        control.SetColor(QColor::fromRgb(background));
        control.SetText(text);
    }
    TScrollText control;
};

// Columns of the image that hold at least one pixel of another colour than `except`.
std::set<int> InkColumns(const QImage& image, QRgb except)
{
    std::set<int> columns;
    for (int column = 0; column < image.width(); ++column) {
        for (int row = 0; row < image.height(); ++row) {
            if ((image.pixel(column, row) & RGB_MASK) != (except & RGB_MASK)) {
                columns.insert(column);
                break;
            }
        }
    }
    return columns;
}

int CycleTicks(const TScrollText& control)
{
    // Ticks for the text to cross its own width plus the control's, rounded up: with a step of 3
    // and an empty text, (0 + 233 + 2) / 3 = 78.
    return (control.TextWidth() + W + TScrollText::Step - 1) / TScrollText::Step;
}

} // namespace

struct TFadeCase {
    QRgb font;
    QRgb background;
    int column; // counted from either edge
    QRgb expected;
};

class ScrollTextFade : public testing::TestWithParam<TFadeCase> {};

TEST_P(ScrollTextFade, EdgeColumnsBlendFromBackgroundToFontColour)
{
    const TFadeCase& c = GetParam();
    TStillScrollText text(QStringLiteral("Morvask"), c.font, c.background);
    const QImage& strip = text.control.BackgroundStrip();
    ASSERT_EQ(strip.size(), QSize(W, H));
    // Both the case column and its mirror W - 1 - column are checked. White over sky blue at
    // column 1 gives red 166 + 89 / 14 = 172.4, so 172; at column 7, 166 + 44.5 rounds away to
    // 211; black over white at column 7 steps by -127.5, rounded to -128, leaving 127.
    for (const int column : {c.column, W - 1 - c.column}) {
        for (int row = 0; row < H; ++row) {
            ASSERT_EQ(strip.pixel(column, row) & RGB_MASK, c.expected & RGB_MASK)
                << "column " << column << " row " << row;
        }
    }
}

// The steps in between are (F - B) * i / 14 rounded per channel; column 7
// lands on halves for odd differences, which round away from zero.
INSTANTIATE_TEST_SUITE_P(
    Columns, ScrollTextFade,
    testing::Values(TFadeCase{white, skyBlue, 0, skyBlue}, TFadeCase{white, skyBlue, 1, qRgb(172, 206, 241)},
                    TFadeCase{white, skyBlue, 7, qRgb(211, 229, 248)},
                    TFadeCase{white, skyBlue, 13, qRgb(249, 251, 254)}, TFadeCase{white, skyBlue, 14, white},
                    TFadeCase{white, skyBlue, 15, white}, TFadeCase{white, skyBlue, W / 2, white},
                    TFadeCase{qRgb(0, 0, 0), white, 1, qRgb(237, 237, 237)},
                    TFadeCase{qRgb(0, 0, 0), white, 7, qRgb(127, 127, 127)},
                    TFadeCase{qRgb(0, 0, 0), white, 14, qRgb(0, 0, 0)}));

struct TKeyCase {
    QRgb font;
    QRgb background;
    QRgb key;
};

class ScrollTextKey : public testing::TestWithParam<TKeyCase> {};

TEST_P(ScrollTextKey, TextStripHoldsOnlyBackgroundAndKeyWithTheTextWPixelsIn)
{
    const TKeyCase& c = GetParam();
    TStillScrollText text(QStringLiteral("Morvask"), c.font, c.background);
    // The key differs from both the font and the background colour: green normally, red when
    // either of them is green.
    EXPECT_EQ(text.control.KeyColor() & RGB_MASK, c.key & RGB_MASK);

    const QImage& strip = text.control.TextStrip();
    const int t = text.control.TextWidth();
    ASSERT_GT(t, 0);
    // One control width of margin on each side means every offset in a cycle still reads W columns
    // inside the strip.
    ASSERT_EQ(strip.size(), QSize(t + 2 * W, H));
    for (int row = 0; row < H; ++row) {
        for (int column = 0; column < strip.width(); ++column) {
            const QRgb pixel = strip.pixel(column, row) & RGB_MASK;
            // Only two colours may appear, so the text must be drawn without in-between shades
            // that a comparison with the key would miss.
            ASSERT_TRUE(pixel == (c.background & RGB_MASK) || pixel == (c.key & RGB_MASK))
                << "column " << column << " row " << row << " is " << std::hex << pixel;
        }
    }

    // The letters sit between the two margins; a slanted face may lean a
    // few pixels past its advance width.
    const std::set<int> ink = InkColumns(strip, c.background);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(*ink.begin(), W - 8);
    EXPECT_LT(*ink.rbegin(), W + t + 8);
}

INSTANTIATE_TEST_SUITE_P(Colours, ScrollTextKey,
                         testing::Values(TKeyCase{white, skyBlue, green}, TKeyCase{green, skyBlue, red},
                                         TKeyCase{white, green, red}));

TEST(ScrollText, StripsFollowTextFontColourAndSize)
{
    TStillScrollText text(QStringLiteral("Morvask"));
    const int morvask = text.control.TextWidth();

    text.control.SetText(QStringLiteral("Morvask Morvask"));
    EXPECT_GT(text.control.TextWidth(), morvask);
    EXPECT_EQ(text.control.TextStrip().width(), text.control.TextWidth() + 2 * W);

    QFont smaller = TitleFont();
    smaller.setPixelSize(12);
    text.control.setFont(smaller);
    EXPECT_LT(text.control.TextWidth(), morvask);
    EXPECT_EQ(text.control.TextStrip().width(), text.control.TextWidth() + 2 * W);

    text.control.SetColor(QColor(0, 0, 0));
    // Column 0 of the background strip is the background colour itself, and the text strip's
    // column 0 lies in its blank left margin, so both follow the new background.
    EXPECT_EQ(text.control.BackgroundStrip().pixel(0, 0) & RGB_MASK, qRgb(0, 0, 0) & RGB_MASK);
    EXPECT_EQ(text.control.TextStrip().pixel(0, 0) & RGB_MASK, qRgb(0, 0, 0) & RGB_MASK);
    text.control.SetFontColor(QColor(255, 0, 0));
    // The middle column lies past the 14 graded columns, so it holds the font colour alone.
    EXPECT_EQ(text.control.BackgroundStrip().pixel(W / 2, 0) & RGB_MASK, red & RGB_MASK);

    text.control.resize(100, 30);
    EXPECT_EQ(text.control.BackgroundStrip().size(), QSize(100, 30));
    EXPECT_EQ(text.control.TextStrip().size(), QSize(text.control.TextWidth() + 200, 30));
    EXPECT_EQ(text.control.Render().size(), QSize(100, 30));
}

class ScrollTextCycle : public testing::TestWithParam<const char*> {};

TEST_P(ScrollTextCycle, MovesThreeToTheLeftAndStartsOverOnceTheTextHasLeft)
{
    TStillScrollText text(QString::fromUtf8(GetParam()));
    const int t = text.control.TextWidth();
    const int cycle = CycleTicks(text.control);
    EXPECT_EQ(text.control.X(), 0);
    for (int round = 0; round < 2; ++round) {
        // Every tick before the last in a cycle must leave part of the text in view, above -(t +
        // W); the last must wrap to 0, and the second round shows the wrap restarts the same
        // sequence. The empty text has t = 0 and crosses only the control's width.
        for (int tick = 1; tick < cycle; ++tick) {
            text.control.Tick();
            ASSERT_EQ(text.control.X(), -3 * tick) << "tick " << tick;
            ASSERT_GT(text.control.X(), -(t + W));
        }
        text.control.Tick();
        ASSERT_EQ(text.control.X(), 0) << "no wrap after " << cycle << " ticks";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ScrollTextCycle,
                         testing::Values("Morvask", "", "M", "Morvask, the sliding-block puzzle"));

TEST(ScrollText, PaintsOneCopyOfTheTextFadingAtTheEdges)
{
    for (const QString& title : {QStringLiteral("Morvask"), QStringLiteral("Morvask, the sliding-block puzzle")}) {
        SCOPED_TRACE(title.toStdString());
        TStillScrollText text(title);
        const QImage& strip = text.control.TextStrip();
        const QImage& background = text.control.BackgroundStrip();
        const QRgb key = text.control.KeyColor() & RGB_MASK;
        const std::set<int> stripInk = InkColumns(strip, skyBlue);
        const int stripInkSpan = *stripInk.rbegin() - *stripInk.begin() + 1;

        int blankFrames = 0;
        int widestSpan = 0;
        std::optional<int> lastBlank;
        const int cycle = CycleTicks(text.control);
        for (int tick = 0; tick <= cycle; ++tick) {
            if (tick > 0) {
                text.control.Tick();
            }
            const int x = text.control.X();
            const QImage painted = text.control.Render().copy();
            ASSERT_EQ(painted.size(), QSize(W, H));
            // Letters show the graded background strip, everything else is B.
            for (int row = 0; row < H; ++row) {
                for (int column = 0; column < W; ++column) {
                    // X is 0 or below, so column - x runs right through the text strip as the text
                    // moves left; the margins keep it inside the strip.
                    const bool letter = (strip.pixel(column - x, row) & RGB_MASK) == key;
                    const QRgb expected = letter ? background.pixel(column, row) : skyBlue;
                    ASSERT_EQ(painted.pixel(column, row) & RGB_MASK, expected & RGB_MASK)
                        << "x " << x << " column " << column << " row " << row;
                }
            }
            const std::set<int> ink = InkColumns(painted, skyBlue);
            // At offset 0 the control's W columns fall wholly in the blank left margin, so tick 0
            // and the tick after the wrap show no text.
            if (ink.empty()) {
                ++blankFrames;
                lastBlank = tick;
            } else {
                widestSpan = std::max(widestSpan, *ink.rbegin() - *ink.begin() + 1);
                // The outermost columns are the background colour even under a letter.
                EXPECT_EQ(ink.count(0), 0U);
                EXPECT_EQ(ink.count(W - 1), 0U);
            }
        }
        EXPECT_GE(blankFrames, 2) << "the start and the frame after the wrap show no text";
        EXPECT_EQ(lastBlank, cycle);
        // A span no wider than the strip's own ink means at most one copy of the text is ever on
        // screen.
        EXPECT_LE(widestSpan, stripInkSpan);
        EXPECT_GT(widestSpan, 0);
    }
}

TEST(ScrollText, TheControlShowsTheComposedPicture)
{
    TStillScrollText text(QStringLiteral("Morvask"));
    // At 3 pixels per tick, 60 ticks put X at -180, so strip column W lands on control column 53
    // and the letters are in view.
    for (int tick = 0; tick < 60; ++tick) {
        text.control.Tick();
    }
    const QImage composed = text.control.Render().copy();
    ASSERT_FALSE(InkColumns(composed, skyBlue).empty());
    // grab makes the widget paint itself, so what its paint event draws is compared with the
    // picture Render composed.
    const QImage shown = text.control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, composed);
}
