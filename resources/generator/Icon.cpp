// The program icon: a small board with the gold 2x2 block sliding out of it.
// One list of shapes feeds the painted sizes, the 16-colour icon and the SVG.

#include "Common.h"
#include "Generators.h"

#include <QLinearGradient>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace gen {
namespace {

// Shapes are laid out in a 256-unit square; Paint scales it to each size and the SVG viewBox uses
// the same 256.
constexpr double Canvas = 256.0;

// One drawable in canvas units; What decides which fields are read: Rect and Radius for Box,
// Points for Polygon and Stroke.
struct TShape {
    enum Kind { Box, Polygon, Stroke } What;
    QRectF Rect;          // Box
    double Radius = 0;    // Box corner
    QPolygonF Points;     // Polygon, Stroke (open polyline)
    QColor Top;           // fill (vertical gradient top) or stroke colour
    QColor Bottom;        // gradient bottom
    // A default-constructed QColor is invalid, which Paint and Svg both take as no outline.
    QColor Outline;       // invalid: none
    double Width = 0;     // outline or stroke width
};

TShape Box(QRectF r, double radius, QColor top, QColor bottom, QColor outline = {}, double width = 0)
{
    TShape s{TShape::Box, r, radius, {}, top, bottom, outline, width};
    return s;
}

TShape Poly(QPolygonF pts, QColor top, QColor bottom, QColor outline = {}, double width = 0)
{
    TShape s{TShape::Polygon, {}, 0, std::move(pts), top, bottom, outline, width};
    return s;
}

TShape Line(QPointF a, QPointF b, QColor colour, double width)
{
    // A stroke puts its colour in both Top and Bottom; Paint and Svg read only Top.
    TShape s{TShape::Stroke, {}, 0, QPolygonF({a, b}), colour, colour, {}, width};
    return s;
}

// Small sizes leave out the fine detail and draw thicker outlines, which
// would otherwise melt into a few blurred pixels.
std::vector<TShape> IconShapes(bool small)
{
    // Shapes are drawn in list order, each covering the earlier ones: frame, well, opening,
    // blocks, then trails and the gold block.
    std::vector<TShape> s;
    // Only the frame outline uses it: 5 units become 9 at small sizes.
    const double thick = small ? 1.8 : 1.0;
    const QColor ink(58, 36, 16);
    // Board frame with an opening in the right wall for rows 2 and 3.
    s.push_back(Box({10, 22, 168, 222}, 20, QColor(168, 112, 58), small ? QColor(150, 98, 48) : QColor(102, 62, 28), ink,
                    5 * thick));
    s.push_back(Box({30, 42, 128, 182}, 6, QColor(176, 206, 176), QColor(200, 226, 200), QColor(80, 52, 24), 3));
    // This unoutlined box in the well's colours paints over the frame's right wall between y 112
    // and 188, which is what opens the wall.
    s.push_back(Box({150, 112, 30, 76}, 0, QColor(176, 206, 176), QColor(200, 226, 200)));
    // The other blocks, cells of 32 x 36 with a small gap.
    const struct {
        double X, Y, W, H;
        QColor C;
    } blocks[] = {{33, 45, 28, 68, QColor(38, 150, 160)},  {65, 45, 28, 32, QColor(200, 48, 60)},
                  {97, 45, 58, 32, QColor(120, 64, 176)},  {65, 81, 28, 32, QColor(50, 96, 200)},
                  {33, 117, 28, 68, QColor(60, 150, 64)},  {33, 189, 60, 32, QColor(230, 126, 40)},
                  {97, 81, 58, 32, QColor(38, 150, 160)},  {97, 189, 28, 32, QColor(200, 48, 60)}};
    for (const auto& b : blocks) {
        // Small sizes pass width 0 with a valid outline colour; Qt draws a zero-width pen as a
        // one-pixel line, so the blocks keep a thin edge.
        s.push_back(Box({b.X, b.Y, b.W, b.H}, 5, Lighter(b.C, 0.25), Darker(b.C, 0.2), Darker(b.C, 0.5), small ? 0 : 2.5));
    }
    // Speed lines where the gold block has just been.
    const QColor trail(255, 255, 255);
    // The small variant stops here with a flat gold block and a red diamond; its outline (138, 92,
    // 4) and diamond (200, 40, 56) are exact entries of the palette in Ico16.
    if (small) {
        s.push_back(Box({128, 104, 96, 92}, 12, QColor(240, 190, 40), QColor(240, 190, 40), QColor(138, 92, 4), 9));
        s.push_back(Poly(QPolygonF({{176, 124}, {200, 150}, {176, 176}, {152, 150}}), QColor(200, 40, 56),
                         QColor(200, 40, 56)));
        return s;
    }
    // Three round-capped trails to the left of where the gold block sits.
    s.push_back(Line({70, 132}, {112, 132}, trail, 7));
    s.push_back(Line({82, 150}, {118, 150}, trail, 7));
    s.push_back(Line({70, 168}, {112, 168}, trail, 7));
    // The gold block, most of the way out.
    s.push_back(Box({128, 104, 96, 92}, 12, QColor(255, 232, 128), QColor(196, 136, 16), QColor(110, 70, 0), 5));
    // The inner panel's gradient runs the opposite way to the outer box's, dark at the top and
    // light at the bottom.
    s.push_back(Box({142, 118, 68, 64}, 6, QColor(214, 154, 24), QColor(255, 222, 110), QColor(150, 100, 10), 2.5));
    s.push_back(Poly(QPolygonF({{150, 168}, {146, 136}, {162, 150}, {176, 126}, {190, 150}, {206, 136}, {202, 168}}),
                     QColor(255, 246, 200), QColor(240, 190, 40), QColor(110, 70, 0), 3));
    s.push_back(Poly(QPolygonF({{176, 148}, {184, 158}, {176, 168}, {168, 158}}), QColor(255, 90, 110),
                     QColor(190, 10, 40), QColor(90, 0, 10), 2));
    return s;
}

void Paint(QPainter& p, const std::vector<TShape>& shapes, double size, bool smooth)
{
    // With smoothing off each pixel takes one shape's colour, with no blended edge pixels.
    p.setRenderHint(QPainter::Antialiasing, smooth);
    // Maps 256 canvas units onto size pixels: size 32 gives a factor of 0.125.
    p.scale(size / Canvas, size / Canvas);
    for (const TShape& s : shapes) {
        if (s.What == TShape::Stroke) {
            QColor c = s.Top;
            // Alpha 150 is about 0.59 of 255, the stroke-opacity the SVG writes for the same
            // lines.
            c.setAlpha(150);
            p.setPen(QPen(c, s.Width, Qt::SolidLine, Qt::RoundCap));
            p.drawPolyline(s.Points);
            continue;
        }
        // Polygons take their gradient span from their bounding box, so both kinds shade from top
        // to bottom over their own height.
        const QRectF bounds = s.What == TShape::Box ? s.Rect : s.Points.boundingRect();
        QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
        g.setColorAt(0, s.Top);
        g.setColorAt(1, s.Bottom);
        p.setBrush(g);
        p.setPen(s.Outline.isValid() ? QPen(s.Outline, s.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                                     : QPen(Qt::NoPen));
        if (s.What == TShape::Box) {
            p.drawRoundedRect(s.Rect, s.Radius, s.Radius);
        } else {
            p.drawPolygon(s.Points);
        }
    }
}

QImage Render(const std::vector<TShape>& shapes, int size, bool smooth = true)
{
    // Starts fully transparent so pixels outside the frame keep alpha 0, which Ico16 turns into
    // mask bits.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Paint(p, shapes, size, smooth);
    return img;
}

QString Svg(const std::vector<TShape>& shapes)
{
    QString defs;
    QString body;
    int id = 0;
    // Six significant digits: 12 prints as "12" and 2.5 as "2.5".
    auto num = [](double v) { return QString::number(v, 'g', 6); };
    for (const TShape& s : shapes) {
        if (s.What == TShape::Stroke) {
            // QColor::name leaves out alpha, so the transparency Paint gives strokes is written as
            // stroke-opacity instead.
            body += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-opacity=\"0.59\" "
                                   "stroke-width=\"%6\" stroke-linecap=\"round\"/>\n")
                        .arg(num(s.Points[0].x()), num(s.Points[0].y()), num(s.Points[1].x()), num(s.Points[1].y()),
                             s.Top.name(), num(s.Width));
            continue;
        }
        // Each filled shape gets its own gradient, g0, g1 and so on in list order, so the ids
        // never repeat.
        const QString gid = QStringLiteral("g%1").arg(id++);
        // In the default bounding-box units, y1 = 0 to y2 = 1 spans each shape's own height,
        // matching the gradient in Paint.
        defs += QStringLiteral("    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                               "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" stop-color=\"%3\"/>"
                               "</linearGradient>\n")
                    .arg(gid, s.Top.name(), s.Bottom.name());
        QString paint = QStringLiteral("fill=\"url(#%1)\"").arg(gid);
        if (s.Outline.isValid()) {
            paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\"")
                         .arg(s.Outline.name(), num(s.Width));
        }
        if (s.What == TShape::Box) {
            body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6/>\n")
                        .arg(num(s.Rect.x()), num(s.Rect.y()), num(s.Rect.width()), num(s.Rect.height()),
                             num(s.Radius), paint);
        } else {
            QString pts;
            for (const QPointF& pt : s.Points) {
                pts += QStringLiteral("%1,%2 ").arg(num(pt.x()), num(pt.y()));
            }
            // trimmed drops the space left after the last point pair.
            body += QStringLiteral("  <polygon points=\"%1\" %2/>\n").arg(pts.trimmed(), paint);
        }
    }
    // Size and viewBox equal Canvas, so shape coordinates are written unscaled.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                          "viewBox=\"0 0 256 256\">\n  <defs>\n%1  </defs>\n%2</svg>\n")
        .arg(defs, body);
}

void PutLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xffU));
    }
}

// A 32 x 32 icon of 16 colours: the painted picture matched to a palette
// chosen for it, transparent where the picture is mostly empty.
QByteArray Ico16(const QImage& picture)
{
    // Index 0 doubles as the value for transparent pixels, which the mask then hides.
    const QRgb palette[16] = {
        qRgb(0, 0, 0),       qRgb(58, 36, 16),   qRgb(110, 68, 30),  qRgb(160, 106, 54),
        qRgb(188, 216, 188), qRgb(255, 255, 255), qRgb(138, 92, 4),   qRgb(214, 160, 24),
        qRgb(255, 226, 120), qRgb(200, 40, 56),  qRgb(38, 150, 160), qRgb(120, 64, 176),
        qRgb(50, 96, 200),   qRgb(60, 150, 64),  qRgb(230, 126, 40), qRgb(90, 58, 26)};
    // The loops below read pixels 0..31 in both directions, so picture must be at least 32 x 32.
    const int size = 32;
    QByteArray out;
    PutLe(out, 0, 2); // reserved
    PutLe(out, 1, 2); // icon
    PutLe(out, 1, 2); // one image
    // At 4 bits per pixel 32 x 32 takes 512 bytes, and a 16-byte row is already a multiple of 4.
    const std::uint32_t xorBytes = size * size / 2;
    const std::uint32_t andBytes = size * 4; // 32 bits per row, already 4-byte aligned
    // 40-byte header, 16 four-byte palette entries, 512 colour bytes and 128 mask bytes: 744 in
    // all.
    const std::uint32_t imageBytes = 40 + 16 * 4 + xorBytes + andBytes;
    out.append(static_cast<char>(size));
    out.append(static_cast<char>(size));
    out.append(static_cast<char>(16)); // colours
    out.append('\0');
    PutLe(out, 1, 2);  // planes
    PutLe(out, 4, 2);  // bits per pixel
    PutLe(out, imageBytes, 4);
    // The image follows the 6-byte header and the one 16-byte directory entry, at offset 22.
    PutLe(out, 6 + 16, 4);
    // The image itself, a bitmap of twice the height: colours, then the mask.
    PutLe(out, 40, 4);
    PutLe(out, size, 4);
    // The height field counts colour rows and mask rows together, hence 64.
    PutLe(out, size * 2, 4);
    PutLe(out, 1, 2);
    PutLe(out, 4, 2);
    PutLe(out, 0, 4); // uncompressed
    PutLe(out, xorBytes + andBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    PutLe(out, 16, 4);
    PutLe(out, 0, 4);
    for (QRgb c : palette) {
        // Palette entries are stored blue, green, red, then a zero byte.
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    auto nearest = [&](QRgb c) {
        int best = 0;
        long bestDist = -1;
        for (int i = 0; i < 16; ++i) {
            const long dr = qRed(c) - qRed(palette[i]);
            const long dg = qGreen(c) - qGreen(palette[i]);
            const long db = qBlue(c) - qBlue(palette[i]);
            // Squared distance weighting green most, then red, then blue; ties keep the lower
            // index because only a strictly smaller distance replaces best.
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestDist < 0 || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        return best;
    };
    // Bitmap rows run bottom to top.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; x += 2) {
            auto index = [&](int px) {
                const QRgb c = picture.pixel(px, y);
                // The same alpha threshold as the mask, so every pixel given index 0 here is also
                // masked.
                return qAlpha(c) < 128 ? 0 : nearest(c);
            };
            // Two pixels per byte, the left one in the high nibble: indices 3 and 9 give 0x39.
            out.append(static_cast<char>((index(x) << 4) | index(x + 1)));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < size; ++x) {
            if (qAlpha(picture.pixel(x, y)) < 128) {
                // Pixel x sets bit 31 - x; writing from shift 24 down puts pixels 0..7 in the
                // first byte, leftmost in its top bit.
                bits |= 1U << (31 - x);
            }
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.append(static_cast<char>((bits >> shift) & 0xffU));
        }
    }
    return out;
}

} // namespace

void MakeIcons(const QDir& assets, const QDir& iconTheme)
{
    const std::vector<TShape> shapes = IconShapes(false);
    const std::vector<TShape> simple = IconShapes(true);
    // Sixteen colours leave no room for smoothing: hard edges match the palette cleanly.
    SaveFile(Ico16(Render(simple, 32, false)), assets.filePath("MAINICON.ico"));
    // Sizes up to 32 use the simplified shapes, larger ones the full detail; all are smoothed.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        // mkpath also succeeds when the folder exists, so a rerun over old output passes.
        Require(iconTheme.mkpath(dir), "cannot create " + iconTheme.filePath(dir));
        Require(Render(size <= 32 ? simple : shapes, size).save(iconTheme.filePath(dir + "/morvask.png"), "PNG"),
                "cannot write the icon of size " + QString::number(size));
    }
    Require(iconTheme.mkpath("hicolor/scalable/apps"), "cannot create the scalable icon folder");
    // The SVG always uses the full, detailed shape list.
    SaveFile(Svg(shapes).toUtf8(), iconTheme.filePath("hicolor/scalable/apps/morvask.svg"));
}

} // namespace gen
