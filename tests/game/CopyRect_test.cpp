/*
 * Checks CopyRect's clipping for each case. A gradient source, whose red and green channels are
 * ten times a pixel's x and y, is copied into a white target. Every target pixel is then predicted
 * independently: it comes from the source only where it lies in the destination rectangle and its
 * mapped point lies inside the 24 by 16 source.
 */
#include "platform/Canvas.h"

#include <gtest/gtest.h>

// The board is copied to the screen with CopyRect on every pointer move;
// its clipping must hold for rectangles that reach past either image.
TEST(CopyRect, CopiesOnlyWhatLiesInsideBothImages)
{
    struct Case {
        std::int32_t dx1, dy1, dx2, dy2, sx1, sy1;
    };
    const Case cases[] = {
        {0, 0, 30, 20, 0, 0},     {5, 3, 15, 9, 2, 4},      {-6, -4, 10, 8, 0, 0},
        {0, 0, 30, 20, -5, -3},   {20, 10, 50, 40, 0, 0},   {0, 0, 30, 20, 12, 9},
        {25, 15, 5, 2, 1, 1},     {-40, 0, -10, 20, 0, 0},  {0, 0, 30, 20, 40, 0},
    };
    for (const Case& c : cases) {
        TBitmap source(24, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                source.Canvas().Image().setPixel(x, y, qRgb(x * 10, y * 10, 7));
            }
        }
        TBitmap target(30, 20);
        target.Canvas().CopyRect(c.dx1, c.dy1, c.dx2, c.dy2, source.Canvas(), c.sx1, c.sy1);

        // Corners may come in either order: {25, 15, 5, 2, 1, 1} becomes left 5, top 2, right 25,
        // bottom 15, with right and bottom exclusive.
        const std::int32_t left = std::min(c.dx1, c.dx2);
        const std::int32_t top = std::min(c.dy1, c.dy2);
        const std::int32_t right = std::max(c.dx1, c.dx2);
        const std::int32_t bottom = std::max(c.dy1, c.dy2);
        std::int32_t wrong = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                // A target pixel maps to sx1 plus its offset from left: for {-6, -4, 10, 8, 0, 0},
                // target (0, 0) shows source (6, 4).
                const int fx = c.sx1 + (x - left);
                const int fy = c.sy1 + (y - top);
                const bool copied = x >= left && x < right && y >= top && y < bottom && fx >= 0 && fx < 24 &&
                                    fy >= 0 && fy < 16;
                const QRgb expected = copied ? qRgb(fx * 10, fy * 10, 7) : qRgb(255, 255, 255);
                wrong += (target.Canvas().Pixel(x, y) != expected) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.dx1 << "," << c.dy1 << " " << c.dx2 << "," << c.dy2 << " from " << c.sx1 << "," << c.sy1;
    }
}
