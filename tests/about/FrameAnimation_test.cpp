/*
 * Checks how the frame animation paints: a test bitmap of four frames stacked vertically is
 * loaded, and for several control sizes the frames are stepped through by hand and sampled at
 * their edges and middle. Frames must come in the order 0 to 3 and back to 0, each drawn whole and
 * centred.
 */
#include "about/FrameAnimation.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr int FrameWidth = 200;
constexpr int FrameHeight = 133;

// Each frame has its own fill, with its first and last row and column in
// colours of their own, so that a frame drawn a row off shows at once.
QRgb Fill(int frame) { return qRgb(40 * frame + 20, 0, 0); }
// For frames 0 to 3, 40 * frame + 20 gives 20, 60, 100 and 140, and each edge uses its own channel
// mix, so no two frames or edges share a colour.
QRgb TopRow(int frame) { return qRgb(0, 40 * frame + 20, 0); }
QRgb BottomRow(int frame) { return qRgb(0, 0, 40 * frame + 20); }
QRgb LeftColumn(int frame) { return qRgb(0, 40 * frame + 20, 40 * frame + 20); }
QRgb RightColumn(int frame) { return qRgb(40 * frame + 20, 40 * frame + 20, 0); }

QImage FramesBitmap()
{
    QImage bitmap(FrameWidth, 4 * FrameHeight, QImage::Format_RGB32);
    QPainter painter(&bitmap);
    for (int frame = 0; frame < 4; ++frame) {
        const int top = FrameHeight * frame;
        const int bottom = top + FrameHeight - 1;
        painter.fillRect(0, top, FrameWidth, FrameHeight, QColor::fromRgb(Fill(frame)));
        // The side columns skip the first and last row and the full-width rows are painted after
        // them, so the corners take the row colours; the test samples one pixel in from each
        // corner for that reason.
        painter.fillRect(0, top + 1, 1, FrameHeight - 2, QColor::fromRgb(LeftColumn(frame)));
        painter.fillRect(FrameWidth - 1, top + 1, 1, FrameHeight - 2, QColor::fromRgb(RightColumn(frame)));
        painter.fillRect(0, top, FrameWidth, 1, QColor::fromRgb(TopRow(frame)));
        painter.fillRect(0, bottom, FrameWidth, 1, QColor::fromRgb(BottomRow(frame)));
    }
    return bitmap;
}

} // namespace

struct TPlacementCase {
    QSize control;
    QPoint frameAt;
};

class FrameAnimationPaint : public testing::TestWithParam<TPlacementCase> {};

TEST_P(FrameAnimationPaint, ShowsFramesInTurnCentredAndWhole)
{
    const TPlacementCase& c = GetParam();
    TFrameAnimation animation;
    // An hour-long interval keeps the timer from advancing, so only the explicit Tick calls change
    // the frame.
    animation.SetInterval(1h);
    animation.resize(c.control);
    animation.SetBitmap(FramesBitmap());
    EXPECT_EQ(animation.FrameSize(), QSize(FrameWidth, FrameHeight));

    // Nine steps cover two full rounds of four frames plus the wrap back to 0.
    const int expectedOrder[] = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int step = 0; step < 9; ++step) {
        if (step > 0) {
            animation.Tick();
        }
        const int frame = expectedOrder[step];
        ASSERT_EQ(animation.FrameIndex(), frame) << "step " << step;

        const QImage shown = animation.grab().toImage();
        ASSERT_EQ(shown.size(), c.control);
        const int left = c.frameAt.x();
        const int top = c.frameAt.y();
        const int right = left + FrameWidth - 1;
        const int bottom = top + FrameHeight - 1;
        // RGB_MASK drops the alpha byte, so only colour channels are compared.
        EXPECT_EQ(shown.pixel(left + 1, top) & RGB_MASK, TopRow(frame) & RGB_MASK) << "step " << step;
        EXPECT_EQ(shown.pixel(left + 1, bottom) & RGB_MASK, BottomRow(frame) & RGB_MASK) << "step " << step;
        EXPECT_EQ(shown.pixel(left, top + 1) & RGB_MASK, LeftColumn(frame) & RGB_MASK) << "step " << step;
        EXPECT_EQ(shown.pixel(right, bottom - 1) & RGB_MASK, RightColumn(frame) & RGB_MASK) << "step " << step;
        EXPECT_EQ(shown.pixel(left + 100, top + 66) & RGB_MASK, Fill(frame) & RGB_MASK) << "step " << step;
    }
}

// The frame's top-left is half the spare room rounded down: 260x140 gives (60 / 2, 7 / 2) = (30,
// 3), and 201x134 puts its one spare pixel at the right and bottom, leaving (0, 0).
INSTANTIATE_TEST_SUITE_P(Sizes, FrameAnimationPaint,
                         testing::Values(TPlacementCase{{200, 133}, {0, 0}}, TPlacementCase{{210, 143}, {5, 5}},
                                         TPlacementCase{{201, 134}, {0, 0}}, TPlacementCase{{260, 140}, {30, 3}}));
