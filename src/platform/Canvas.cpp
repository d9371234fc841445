/*
 * Implements the drawing primitives by writing 32-bit pixels straight into the target image's scan
 * lines, once Prepare has converted a target of another format. Rectangle and FillRect reduce to
 * FillWithBrush, which clips to the image; LineTo takes a 1-pixel Bresenham walk or ThickSegment;
 * CopyRect and Draw move whole images. TBitmap owns an image and a canvas bound to it.
 */
#include "platform/Canvas.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Lets callers pass the corners of a rectangle in either order.
void Normalize(std::int32_t& a, std::int32_t& b)
{
    if (a > b) {
        std::swap(a, b);
    }
}

} // namespace

bool TCanvas::OnHatchLine(std::int32_t x, std::int32_t y)
{
    // Remainders of negative values are negative or zero and only the zero test matters, so
    // negative coordinates follow the same lines; for example (9, 1) is on a line since 9 - 1 = 8,
    // and (2, 3) is not.
    const std::int32_t sum = (x + y) % 8;
    const std::int32_t difference = (x - y) % 8;
    return sum == 0 || difference == 0;
}

QRgb TCanvas::Pixel(std::int32_t x, std::int32_t y) const
{
    // Alpha is forced to opaque so a pixel read back compares equal to the colour written.
    return image->pixel(x, y) | 0xff000000u;
}

namespace {

bool Is32Bit(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool TCanvas::Prepare()
{
    if (image->isNull()) {
        return false;
    }
    // Scan lines are reinterpreted as QRgb arrays by the drawing code, which is only valid for
    // these 32-bit formats.
    if (!Is32Bit(*image)) {
        *image = image->convertToFormat(QImage::Format_RGB32);
    }
    return true;
}

void TCanvas::SetPixel(std::int32_t x, std::int32_t y, QRgb color)
{
    // Points outside the image are dropped one by one, which is how 1-pixel lines are clipped.
    if (x >= 0 && y >= 0 && x < image->width() && y < image->height()) {
        reinterpret_cast<QRgb*>(image->scanLine(y))[x] = color | 0xff000000u;
    }
}

void TCanvas::FillWithBrush(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // Paints X1..X2-1 by Y1..Y2-1, clipped to the image.
    if (Brush.Style == TBrushStyle::Clear || !Prepare()) {
        return;
    }
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image->width());
    y2 = std::min(y2, image->height());
    const QRgb color = Brush.Color | 0xff000000u;
    for (std::int32_t y = y1; y < y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        if (Brush.Style == TBrushStyle::Solid) {
            // After clipping x1 can exceed x2, as for a rectangle starting right of the image, so
            // the end is held at x1 to keep the range empty.
            std::fill(line + x1, line + std::max(x1, x2), color);
        } else {
            for (std::int32_t x = x1; x < x2; ++x) {
                // The hatch is tested at absolute image coordinates, so adjoining fills line up.
                if (OnHatchLine(x, y)) {
                    line[x] = color;
                }
            }
        }
    }
}

void TCanvas::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    Normalize(x1, x2);
    Normalize(y1, y2);
    FillWithBrush(x1, y1, x2, y2);
}

void TCanvas::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    Normalize(x1, x2);
    Normalize(y1, y2);
    if (Pen.Style == TPenStyle::Clear) {
        FillWithBrush(x1, y1, x2 - 1, y2 - 1);
        return;
    }
    // The inside is filled first and the border bands are painted over it in the pen colour.
    FillWithBrush(x1, y1, x2, y2);
    // Border: the 1-pixel outline of X1..X2-1 by Y1..Y2-1, widened
    // symmetrically for a wider pen.
    const std::int32_t w = std::max(Pen.Width, 1);
    // For example a 3-pixel pen gives before 1 and after 1, so the top band covers rows y1-1 to
    // y1+1; a 2-pixel pen gives 0 and 1, rows y1 and y1+1.
    const std::int32_t before = (w - 1) / 2;
    const std::int32_t after = w / 2;
    // The brush is borrowed to paint the bands and restored so the caller's brush survives the
    // call.
    TBrush saved = Brush;
    Brush = TBrush{TBrushStyle::Solid, Pen.Color};
    const std::int32_t right = x2 - 1;
    const std::int32_t bottom = y2 - 1;
    FillWithBrush(x1 - before, y1 - before, x2 + after, y1 + after + 1);      // top
    FillWithBrush(x1 - before, bottom - before, x2 + after, y2 + after);      // bottom
    FillWithBrush(x1 - before, y1 - before, x1 + after + 1, y2 + after);      // left
    FillWithBrush(right - before, y1 - before, x2 + after, y2 + after);       // right
    Brush = saved;
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y)
{
    penX = x;
    penY = y;
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    // A clear pen or an empty image draws nothing, yet the pen position still moves to the end
    // point.
    if (Pen.Style != TPenStyle::Clear && Prepare()) {
        if (Pen.Width <= 1) {
            // Bresenham from the pen position, leaving out the end point.
            std::int32_t cx = penX;
            std::int32_t cy = penY;
            const std::int32_t dx = std::abs(x - cx);
            const std::int32_t dy = -std::abs(y - cy);
            const std::int32_t sx = cx < x ? 1 : -1;
            const std::int32_t sy = cy < y ? 1 : -1;
            // err is the error term with dy kept negative; each step moves x, y or both, and the
            // loop stops on the end point before painting it, so a zero-length line paints
            // nothing.
            std::int32_t err = dx + dy;
            while (cx != x || cy != y) {
                SetPixel(cx, cy, Pen.Color);
                const std::int32_t e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    cx += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    cy += sy;
                }
            }
        } else {
            ThickSegment(penX, penY, x, y);
        }
    }
    penX = x;
    penY = y;
}

void TCanvas::ThickSegment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    // Every pixel whose centre is within half the pen width of the segment.
    // Distances are compared squared and scaled by 4 to stay in integers.
    const std::int64_t w = Pen.Width;
    const std::int64_t limit = w * w; // (w / 2)^2 * 4
    // The segment's bounding box, widened by the pen's reach and clipped to the image, bounds the
    // pixels tested.
    const std::int32_t reach = Pen.Width / 2 + 1;
    const std::int32_t left = std::max(std::min(x1, x2) - reach, 0);
    const std::int32_t right = std::min(std::max(x1, x2) + reach, image->width() - 1);
    const std::int32_t top = std::max(std::min(y1, y2) - reach, 0);
    const std::int32_t bottom = std::min(std::max(y1, y2) + reach, image->height() - 1);
    const std::int64_t vx = x2 - x1;
    const std::int64_t vy = y2 - y1;
    const std::int64_t length2 = vx * vx + vy * vy;
    const QRgb color = Pen.Color | 0xff000000u;
    for (std::int32_t y = top; y <= bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (std::int32_t x = left; x <= right; ++x) {
            const std::int64_t px = x - x1;
            const std::int64_t py = y - y1;
            std::int64_t distance4;
            const std::int64_t t = px * vx + py * vy;
            // Points before the start, and every point of a zero-length segment, measure to the
            // start point, so ends and a single dot come out round.
            if (length2 == 0 || t <= 0) {
                distance4 = 4 * (px * px + py * py);
            } else if (t >= length2) {
                const std::int64_t qx = x - x2;
                const std::int64_t qy = y - y2;
                distance4 = 4 * (qx * qx + qy * qy);
            } else {
                // Squared distance to the line: cross^2 / length^2.
                const std::int64_t cross = px * vy - py * vx;
                // Compare 4 * cross^2 / length2 <= limit without division.
                if (4 * cross * cross <= limit * length2) {
                    line[x] = color;
                }
                continue;
            }
            // For example a 3-pixel pen has limit 9: a pixel one step or one diagonal away (4 or
            // 8) is painted, one two steps away (16) is not, so a dot is 3 by 3.
            if (distance4 <= limit) {
                line[x] = color;
            }
        }
    }
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap)
{
    if (bitmap.Empty() || image->isNull()) {
        return;
    }
    QPainter painter(image);
    // Source mode replaces the target pixels with the bitmap's instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, bitmap.Image());
}

void TCanvas::CopyRect(std::int32_t dx1, std::int32_t dy1, std::int32_t dx2, std::int32_t dy2,
                       const TCanvas& source, std::int32_t sx1, std::int32_t sy1)
{
    Normalize(dx1, dx2);
    Normalize(dy1, dy2);
    if (!Prepare()) {
        return;
    }
    // A shallow copy when the source is 32-bit already.
    const QImage from = Is32Bit(*source.image) ? *source.image : source.image->convertToFormat(QImage::Format_RGB32);
    for (std::int32_t y = dy1; y < dy2; ++y) {
        const std::int32_t fy = sy1 + (y - dy1);
        if (y < 0 || y >= image->height() || fy < 0 || fy >= from.height()) {
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(fy));
        auto* out = reinterpret_cast<QRgb*>(image->scanLine(y));
        // One span per row, clipped to both images.
        const std::int32_t x = std::max({dx1, 0, dx1 - sx1});
        // The span ends at the destination's right edge, the image width, or where the source row
        // runs out, whichever comes first.
        const std::int32_t end = std::min({dx2, image->width(), dx1 + (from.width() - sx1)});
        if (x < end) {
            std::copy(in + sx1 + (x - dx1), in + sx1 + (end - dx1), out + x);
        }
    }
}

// The member image is constructed before canvas, so the canvas's pointer to it is valid from the
// start.
TBitmap::TBitmap(std::int32_t width, std::int32_t height) : canvas(image)
{
    SetSize(width, height);
}

void TBitmap::SetSize(std::int32_t width, std::int32_t height)
{
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
}

void TBitmap::Assign(const QImage& picture)
{
    // Assigning into the member keeps the canvas pointing at it, and the conversion lets the
    // canvas write without converting later.
    image = picture.convertToFormat(QImage::Format_RGB32);
}
