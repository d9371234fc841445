#pragma once
// Drawing surface of the program: a 32-bit image with a pen and a brush that
// keep their attributes between calls. The pixel rules (which pixels a
// rectangle or a line paints, where the hatch lines fall) are our own code so
// that every drawing is exact to the pixel.

#include <QImage>
#include <QRgb>
#include <cstdint>

enum class TPenStyle { Solid, Clear };
enum class TBrushStyle { Solid, Clear, DiagCross };

struct TPen {
    std::int32_t Width = 1;
    QRgb Color = qRgb(0, 0, 0);
    TPenStyle Style = TPenStyle::Solid;
};

struct TBrush {
    TBrushStyle Style = TBrushStyle::Solid;
    QRgb Color = qRgb(255, 255, 255);
};

class TBitmap;

// The canvas writes 32-bit pixels: a target image in another pixel format is
// turned into 32-bit RGB, with the same pixels, at its first drawing.
class TCanvas {
public:
    explicit TCanvas(QImage& target) : image(&target) {}

    TPen Pen;
    TBrush Brush;

    // Rectangle rule: with a visible 1-pixel pen, X1..X2-1 by Y1..Y2-1 with the
    // border in the pen colour and the inside in the brush; with the clear pen,
    // X1..X2-2 by Y1..Y2-2 in the brush only. A wider visible pen draws its
    // border centred on the 1-pixel outline.
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    // Fills X1..X2-1 by Y1..Y2-1 with the brush, without any outline.
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    // Pen position and lines. A 1-pixel pen leaves out the end point; a wider
    // pen paints every pixel whose centre lies within half the pen width of the
    // segment, so its ends are round.
    void MoveTo(std::int32_t x, std::int32_t y);
    void LineTo(std::int32_t x, std::int32_t y);

    // Draws the whole bitmap with its top-left corner at (x, y), clipped.
    void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);

    // Copies the source rectangle of another canvas onto the destination
    // rectangle (same size; X1..X2-1 by Y1..Y2-1), clipped to both images.
    void CopyRect(std::int32_t dx1, std::int32_t dy1, std::int32_t dx2, std::int32_t dy2,
                  const TCanvas& source, std::int32_t sx1, std::int32_t sy1);

    // True when (x, y) is on one of the hatch lines of the diagonal cross-hatch:
    // both 45-degree diagonals every 8 pixels, aligned to the image origin.
    static bool OnHatchLine(std::int32_t x, std::int32_t y);

    QImage& Image() { return *image; }
    const QImage& Image() const { return *image; }
    QRgb Pixel(std::int32_t x, std::int32_t y) const;

private:
    // Makes the target writable as 32-bit pixels; false for an empty image.
    bool Prepare();
    void FillWithBrush(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void SetPixel(std::int32_t x, std::int32_t y, QRgb color);
    void ThickSegment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

    QImage* image;
    std::int32_t penX = 0;
    std::int32_t penY = 0;
};

// An off-screen picture with its own canvas. Empty until it is given a size or
// loaded.
class TBitmap {
public:
    TBitmap() : canvas(image) {}
    TBitmap(std::int32_t width, std::int32_t height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void SetSize(std::int32_t width, std::int32_t height);
    void Assign(const QImage& picture);
    bool Empty() const { return image.isNull(); }
    std::int32_t Width() const { return image.width(); }
    std::int32_t Height() const { return image.height(); }

    TCanvas& Canvas() { return canvas; }
    const TCanvas& Canvas() const { return canvas; }
    const QImage& Image() const { return image; }

private:
    QImage image;
    TCanvas canvas;
};
