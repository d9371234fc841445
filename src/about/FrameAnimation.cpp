/*
 * Shows one frame at a time from a bitmap whose frames are stacked top to bottom, centred in the
 * widget; each tick of the timer advances to the next frame and wraps after the last.
 */
#include "about/FrameAnimation.h"

#include "platform/TimerThread.h"

#include <QPainter>

TFrameAnimation::TFrameAnimation(QWidget* parent)
    : QWidget(parent)
{
    timer = std::make_unique<TTimerThread>(DefaultInterval, [this] { Tick(); });
}

TFrameAnimation::~TFrameAnimation()
{
    // Stop the ticks before anything they touch goes away.
    timer.reset();
}

void TFrameAnimation::SetBitmap(const QImage& value)
{
    bitmap = value;
    update();
}

QSize TFrameAnimation::FrameSize() const
{
    // With 4 rows, a 200 by 532 bitmap gives 200 by 133 frames; integer division drops any
    // leftover pixels.
    return {bitmap.width() / Columns, bitmap.height() / Rows};
}

QRect TFrameAnimation::FrameRect(std::int32_t index) const
{
    const QSize size = FrameSize();
    // Frames lie one below another, so each starts at x 0.
    return {0, size.height() * index, size.width(), size.height()};
}

void TFrameAnimation::SetInterval(std::chrono::milliseconds interval)
{
    timer->SetInterval(interval);
}

void TFrameAnimation::Tick()
{
    frameIndex = frameIndex < Rows - 1 ? frameIndex + 1 : 0;
    update();
}

void TFrameAnimation::paintEvent(QPaintEvent*)
{
    if (bitmap.isNull()) {
        return;
    }
    const QSize size = FrameSize();
    const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
    QPainter painter(this);
    // Source mode copies the frame's pixels, alpha included, instead of blending them over what is
    // already painted.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(topLeft, bitmap, FrameRect(frameIndex));
}
