#include "AssistTestSupport.h"

#include <QImage>
#include <cmath>

namespace {

// Contrast ratio of two colours as the web's accessibility guidelines
// reckon it, from 1 (the same) to 21 (black on white).
double Contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours of puzzle 1's blocks A..J, as the game's palette names them.
constexpr QRgb Palette[10] = {0xffffff00u, 0xffff0000u, 0xff008000u, 0xff0000ffu, 0xff800080u,
                              0xff00ff00u, 0xff800000u, 0xff008080u, 0xffff00ffu, 0xff000080u};

QRect Inside(const TBlock& block)
{
    return QRect(block.Left, block.Top, block.Right - block.Left, block.Bottom - block.Top);
}

// Which pixels of the block's middle differ from its colour: the letter.
QImage LetterMask(const QImage& image, const TBlock& block, QRgb colour)
{
    const QRect middle = Inside(block).adjusted(8, 8, -8, -8);
    QImage mask(middle.size(), QImage::Format_Mono);
    for (int y = 0; y < middle.height(); ++y) {
        for (int x = 0; x < middle.width(); ++x) {
            mask.setPixel(x, y, image.pixel(middle.left() + x, middle.top() + y) != colour ? 1 : 0);
        }
    }
    return mask;
}

class LegibilityTest : public AssistTest {};

} // namespace

TEST_F(LegibilityTest, EveryBlockShowsItsLetterAndAnOutlineInBothStyles)
{
    for (const std::int32_t style : {1, 0}) {
        SCOPED_TRACE(style == 1 ? "colours" : "pictures");
        form->options.blockStyle = style;
        form->options.legibleBlocks = false;
        form->UpdateImage();
        const QImage plain = form->backImage->Image().copy();
        form->options.legibleBlocks = true;
        form->UpdateImage();
        const QImage& legible = form->backImage->Image();
        EXPECT_EQ(form->PaintBox1->Surface(), legible);
        for (const auto& block : form->board->Blocks) {
            SCOPED_TRACE(std::string(1, block->Letter()));
            const QRect rect = Inside(*block);
            const int midY = rect.center().y();
            const int midX = rect.center().x();
            // Black on the edge, white inside it, on all four sides.
            for (const QPoint& edge : {QPoint(rect.left(), midY), QPoint(rect.right(), midY), QPoint(midX, rect.top()),
                                       QPoint(midX, rect.bottom())}) {
                EXPECT_EQ(legible.pixel(edge), qRgb(0, 0, 0)) << edge.x() << "," << edge.y();
            }
            EXPECT_EQ(legible.pixel(rect.left() + 2, midY), qRgb(255, 255, 255));
            EXPECT_EQ(legible.pixel(rect.right() - 2, midY), qRgb(255, 255, 255));
            // Something is written in the middle that was not there before.
            const QRect middle = rect.adjusted(8, 8, -8, -8);
            EXPECT_NE(legible.copy(middle), plain.copy(middle));
            if (style == 1) {
                const QRgb colour = Palette[block->Letter() - 'A'];
                ASSERT_EQ(plain.pixel(midX, rect.top() + 5), colour);
                // The letter's own colour reads on the block's at the
                // contrast asked of body text.
                double best = 1;
                for (int y = middle.top(); y <= middle.bottom(); ++y) {
                    for (int x = middle.left(); x <= middle.right(); ++x) {
                        best = std::max(best, Contrast(legible.pixel(x, y), colour));
                    }
                }
                EXPECT_GE(best, 4.5);
            }
        }
    }
    // Two blocks of one size and shape show different letters.
    form->options.blockStyle = 1;
    form->UpdateImage();
    const QImage& legible = form->backImage->Image();
    EXPECT_NE(LetterMask(legible, *FindBlock(*form, 'A'), Palette[0]),
              LetterMask(legible, *FindBlock(*form, 'B'), Palette[1]));
    EXPECT_NE(LetterMask(legible, *FindBlock(*form, 'B'), Palette[1]),
              LetterMask(legible, *FindBlock(*form, 'C'), Palette[2]));
}

TEST_F(LegibilityTest, TheCursorStandsOutOnEveryBlockColour)
{
    for (const auto& block : form->board->Blocks) {
        const char letter = block->Letter();
        SCOPED_TRACE(std::string(1, letter));
        CursorTo(block->Col - 4, block->Row - 4);
        const QImage& back = form->backImage->Image();
        const QRgb colour = Palette[letter - 'A'];
        // Across the cursor's left side, from the neighbour into the block:
        // a band at least two pixels wide that stands out from the block at
        // the contrast asked of controls.
        const int y = form->shiftY() + CellSize * (block->Row - 4) + CellSize / 2;
        const int left = form->shiftX() + CellSize * (block->Col - 4);
        int band = 0;
        int widest = 0;
        for (int x = left; x < left + 10; ++x) {
            band = Contrast(back.pixel(x, y), colour) >= 3.0 ? band + 1 : 0;
            widest = std::max(widest, band);
        }
        EXPECT_GE(widest, 2);
    }
}

TEST_F(LegibilityTest, APickedUpBlockLooksLiftedEvenTheSizeOfTheCursor)
{
    // A is 1 x 1, as large as the cursor's cell.
    const TBlock& a = *FindBlock(*form, 'A');
    CursorTo(0, 0);
    const QImage cursorOnly = form->backImage->Image().copy();
    Key(*form, Qt::Key_Space);
    ASSERT_TRUE(Assist().Keyboard().Carrying());
    const QImage lifted = form->backImage->Image().copy();
    EXPECT_NE(lifted.copy(Inside(a)), cursorOnly.copy(Inside(a)));
    // A shadow falls on what lies right of it and below it.
    const QRect rect = Inside(a);
    for (const QPoint& beside :
         {QPoint(rect.right() + 3, rect.center().y()), QPoint(rect.center().x(), rect.bottom() + 3)}) {
        EXPECT_LT(qGray(lifted.pixel(beside)), qGray(cursorOnly.pixel(beside))) << beside.x() << "," << beside.y();
    }
    Key(*form, Qt::Key_Escape);
    EXPECT_EQ(form->backImage->Image(), cursorOnly);
}

TEST_F(LegibilityTest, NoCursorIsDrawnAfterAWin)
{
    for (const TMove& move : SolvePuzzle(*form->puzzles, 1)) {
        KeyMove(move);
    }
    ASSERT_TRUE(form->solved());
    ASSERT_TRUE(Assist().Keyboard().Shown());
    const QImage& back = form->backImage->Image();
    std::int32_t orange = 0;
    for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
            orange += back.pixel(x, y) == qRgb(0xff, 0x80, 0x00) ? 1 : 0;
        }
    }
    EXPECT_EQ(orange, 0);
    EXPECT_EQ(form->PaintBox1->Surface(), back);
}
