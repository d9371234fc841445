#pragma once
// A line of text that scrolls from right to left through the control, its
// letters fading into the background within a few pixels of either edge.
//
// Two strips are prepared whenever the text, font, colours or size change:
// the background strip (the font colour, with the edge columns graded towards
// the background) and the text strip (the background colour with the text cut
// out in a key colour, W pixels of margin on each side). Painting puts the
// background strip down and the text strip over it at the offset x with the
// key colour transparent, so the letters show the graded background strip.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>

class TTimerThread;

class TScrollText : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int32_t Step = 3;
    static constexpr std::int32_t EdgeWidth = 15;
    static constexpr std::chrono::milliseconds DefaultInterval{50};

    explicit TScrollText(QWidget* parent = nullptr);
    ~TScrollText() override;

    void SetText(const QString& value);
    const QString& Text() const { return text; }
    // The letters' colour F.
    void SetFontColor(const QColor& value);
    QColor FontColor() const { return fontColor; }
    // The background colour B.
    void SetColor(const QColor& value);
    QColor Color() const { return color; }

    void SetInterval(std::chrono::milliseconds interval);
    const TTimerThread& Timer() const { return *timer; }

    // Moves the text one step to the left, starting over once it has left.
    void Tick();
    std::int32_t X() const { return x; }

    std::int32_t TextWidth() const;
    // Green, or red when the font or background colour is that green.
    QRgb KeyColor() const;
    const QImage& BackgroundStrip() const;
    const QImage& TextStrip() const;
    // Composes the control's picture into its off-screen image and returns it.
    const QImage& Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The strips are rebuilt on first use after a change, so a hidden control
    // that is resized (and gets no resize event yet) still paints correctly.
    void InvalidateStrips();
    void EnsureStrips() const;

    QString text;
    QColor fontColor = Qt::white;
    QColor color = Qt::black;
    std::int32_t x = 0;
    mutable bool stripsValid = false;
    mutable QSize stripsSize;
    mutable std::int32_t textWidth = 0;
    mutable QImage backgroundStrip;
    mutable QImage textStrip;
    // The text strip with its key colour made transparent, ready to draw.
    mutable QImage keyedTextStrip;
    QImage buffer;
    std::unique_ptr<TTimerThread> timer;
};
