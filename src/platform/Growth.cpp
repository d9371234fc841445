#include "platform/Growth.h"

#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr double baseDpi = 96.0;

// Both edges are rounded, not the width, so that neighbouring controls stay
// neighbours and a scale of 1 changes no pixel.
int Scaled(int coordinate, double scale)
{
    return static_cast<int>(std::lround(coordinate * scale));
}

} // namespace

TGrowth::TGrowth(const QWidget& window)
{
    fontScale = std::max(1.0, window.logicalDpiY() / baseDpi);
    x = y = fontScale;
}

void TGrowth::FitText(const QFont& font, int describedWidth, const QString& source, const QString& shown,
                      bool wordWrap)
{
    if (describedWidth <= 0 || source == shown) {
        return;
    }
    const QFontMetricsF metrics(font);
    const double sourceWidth = metrics.horizontalAdvance(source);
    const double shownWidth = metrics.horizontalAdvance(shown);
    double needed = 1.0;
    if (wordWrap) {
        needed = sourceWidth > 0 ? shownWidth / sourceWidth : 1.0;
    } else {
        // The widths are measured in the font as it is, the room at 96 DPI.
        needed = 1.0 + (shownWidth - sourceWidth) / (describedWidth * fontScale);
    }
    widen = std::max(widen, needed);
    x = fontScale * widen;
}

QRect TGrowth::Map(const QRect& described) const
{
    const int left = Scaled(described.left(), x);
    const int top = Scaled(described.top(), y);
    const int right = Scaled(described.left() + described.width(), x);
    const int bottom = Scaled(described.top() + described.height(), y);
    return {left, top, right - left, bottom - top};
}

QSize TGrowth::Map(const QSize& described) const
{
    return {Scaled(described.width(), x), Scaled(described.height(), y)};
}

int TGrowth::MapPixelSize(int pixels) const
{
    return Scaled(pixels, fontScale);
}
