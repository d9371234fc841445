#pragma once
// A small animation: one bitmap holding its frames stacked from top to
// bottom, shown one after another, one per tick, looping.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>

class TTimerThread;

class TFrameAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int32_t Columns = 1;
    static constexpr std::int32_t Rows = 4;
    static constexpr std::chrono::milliseconds DefaultInterval{1000};

    explicit TFrameAnimation(QWidget* parent = nullptr);
    ~TFrameAnimation() override;

    // The picture with all frames; a null image shows nothing.
    void SetBitmap(const QImage& value);
    const QImage& Bitmap() const { return bitmap; }
    QSize FrameSize() const;
    // Where frame `index` lies in the bitmap.
    QRect FrameRect(std::int32_t index) const;

    void SetInterval(std::chrono::milliseconds interval);
    const TTimerThread& Timer() const { return *timer; }

    // Shows the next frame, after the last one the first again.
    void Tick();
    std::int32_t FrameIndex() const { return frameIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap;
    std::int32_t frameIndex = 0;
    std::unique_ptr<TTimerThread> timer;
};
