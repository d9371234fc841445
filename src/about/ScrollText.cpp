/*
 * Scrolls a line of text leftwards over a background that is the font colour in the middle and
 * fades to the background colour at each edge. The text is drawn once, in a key colour, into a
 * strip as wide as the text plus twice the control; key pixels are then made transparent, so
 * drawing the strip over the background lets the faded colours show through the letters. The
 * strips are rebuilt lazily when the text, colours, font or size change, and each tick moves the
 * strip left by Step and repaints.
 */
#include "about/ScrollText.h"

#include "platform/TimerThread.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {

// B + (F - B) * step / steps, rounded to the nearest integer with halves away
// from zero, so a fade from dark to light mirrors one from light to dark.
int Blend(int background, int font, int step, int steps)
{
    // With background 0, font 255, step 1 and 3 steps: 510 plus 3 is 513, divided by 6 gives 85.
    // Reversed, -510 minus 3 is -513, divided by 6 gives -85, so 255 - 85 = 170, and 85 + 170 =
    // 255.
    const int scaled = (font - background) * step * 2;
    const int half = scaled >= 0 ? steps : -steps;
    return background + (scaled + half) / (2 * steps);
}

} // namespace

TScrollText::TScrollText(QWidget* parent)
    : QWidget(parent)
{
    // Every pixel is painted, from the buffer or with the background colour, so Qt need not clear
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer = std::make_unique<TTimerThread>(DefaultInterval, [this] { Tick(); });
}

TScrollText::~TScrollText()
{
    // Stop the ticks before anything they touch goes away.
    timer.reset();
}

void TScrollText::SetText(const QString& value)
{
    // An unchanged value keeps the strips and skips the rebuild.
    if (value == text) {
        return;
    }
    text = value;
    InvalidateStrips();
}

void TScrollText::SetFontColor(const QColor& value)
{
    if (value == fontColor) {
        return;
    }
    fontColor = value;
    InvalidateStrips();
}

void TScrollText::SetColor(const QColor& value)
{
    if (value == color) {
        return;
    }
    color = value;
    InvalidateStrips();
}

void TScrollText::SetInterval(std::chrono::milliseconds interval)
{
    timer->SetInterval(interval);
}

void TScrollText::Tick()
{
    // Brings textWidth up to date before the wrap test uses it.
    EnsureStrips();
    x -= Step;
    // The text has fully left at the left edge once the strip's right end
    // reaches the control's right edge: start again beyond the right edge.
    if (x <= width() - (textWidth + 2 * width())) {
        x = 0;
    }
    update();
}

QRgb TScrollText::KeyColor() const
{
    const QRgb green = qRgb(0, 0x80, 0);
    // The key must differ from both colours, or keying would also clear the strip's background or
    // draw the letters in the wrong colour.
    if (fontColor.rgb() == green || color.rgb() == green) {
        return qRgb(0xFF, 0, 0);
    }
    return green;
}

std::int32_t TScrollText::TextWidth() const
{
    EnsureStrips();
    return textWidth;
}

const QImage& TScrollText::BackgroundStrip() const
{
    EnsureStrips();
    return backgroundStrip;
}

const QImage& TScrollText::TextStrip() const
{
    EnsureStrips();
    return textStrip;
}

void TScrollText::InvalidateStrips()
{
    stripsValid = false;
    update();
}

void TScrollText::EnsureStrips() const
{
    // The size is compared too, so strips built for another size are rebuilt even without a resize
    // event.
    if (stripsValid && stripsSize == size()) {
        return;
    }
    stripsValid = true;
    stripsSize = size();
    const int w = width();
    const int h = height();

    // Drawn without smoothing: every letter pixel must be exactly the key
    // colour, or the edge pixels would show as a fringe of odd colours.
    QFont drawFont = font();
    drawFont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(drawFont);
    // Measured before the empty-size exit, so TextWidth stays right for a control of no size.
    textWidth = metrics.horizontalAdvance(text);

    if (w <= 0 || h <= 0) {
        backgroundStrip = QImage();
        textStrip = QImage();
        keyedTextStrip = QImage();
        return;
    }

    backgroundStrip = QImage(w, h, QImage::Format_RGB32);
    backgroundStrip.fill(fontColor);
    {
        QPainter painter(&backgroundStrip);
        // Dividing by EdgeWidth - 1 makes column 0 exactly the background colour and column
        // EdgeWidth - 1 exactly the font colour.
        const int steps = EdgeWidth - 1;
        for (int i = 0; i < EdgeWidth && i < w; ++i) {
            const QColor shade(Blend(color.red(), fontColor.red(), i, steps),
                               Blend(color.green(), fontColor.green(), i, steps),
                               Blend(color.blue(), fontColor.blue(), i, steps));
            painter.setPen(shade);
            painter.drawLine(i, 0, i, h - 1);
            // The same shade is drawn at the mirrored column, so both edges fade alike.
            painter.drawLine(w - 1 - i, 0, w - 1 - i, h - 1);
        }
    }

    const int stripWidth = textWidth + 2 * w;
    const QRgb key = KeyColor();
    textStrip = QImage(stripWidth, h, QImage::Format_RGB32);
    textStrip.fill(color);
    {
        QPainter painter(&textStrip);
        painter.setFont(drawFont);
        painter.setPen(QColor::fromRgb(key));
        // Centring the text leaves about one control width of blank strip on each side, so at x 0
        // the text begins at the control's right edge.
        const int left = stripWidth / 2 - textWidth / 2;
        const int top = h / 2 - metrics.height() / 2;
        painter.drawText(QPoint(left, top + metrics.ascent()), text);
    }

    keyedTextStrip = textStrip.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyedTextStrip.scanLine(row));
        for (int column = 0; column < stripWidth; ++column) {
            // Only the colour bits are compared; a matching pixel becomes fully transparent.
            if ((line[column] & RGB_MASK) == (key & RGB_MASK)) {
                line[column] = 0;
            }
        }
    }
}

const QImage& TScrollText::Render()
{
    EnsureStrips();
    if (backgroundStrip.isNull()) {
        buffer = QImage();
    } else {
        // The buffer is reused and only reallocated when the size changes.
        if (buffer.size() != size()) {
            buffer = QImage(size(), QImage::Format_RGB32);
        }
        QPainter painter(&buffer);
        painter.drawImage(0, 0, backgroundStrip);
        // x grows negative as the text moves left, so the strip is drawn partly off the left edge.
        painter.drawImage(x, 0, keyedTextStrip);
    }
    return buffer;
}

void TScrollText::paintEvent(QPaintEvent*)
{
    const QImage& picture = Render();
    QPainter painter(this);
    if (picture.isNull()) {
        // A control of no size has no strips; it is filled with the background colour instead.
        painter.fillRect(rect(), color);
        return;
    }
    painter.drawImage(0, 0, picture);
}

void TScrollText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    InvalidateStrips();
}

void TScrollText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes the glyphs and the text's width, so the strips must be rebuilt.
    if (event->type() == QEvent::FontChange) {
        InvalidateStrips();
    }
}
