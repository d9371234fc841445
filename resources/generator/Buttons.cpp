// Tool-button pictures: Reset, settings gears, the About bubble and the
// records crown. All but Reset sit on the window colour.

#include "Common.h"
#include "Generators.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstring>
#include <numbers>

namespace gen {
namespace {

// The word is set in a hand-made bold pixel face so that it is sharp at
// this size and does not depend on the fonts of the machine.
struct TGlyph {
    // This lets the short letters E and S start two rows lower, so that their last row lines up
    // with row 8 of R and T.
    int Top; // first row, counted from the top of the capitals
    // '#' marks a set pixel. A null row ends a shorter glyph, and the glyph width is taken from
    // the length of its first row.
    const char* Rows[9];
};

const TGlyph R = {0, {"#####.", "##..##", "##..##", "##..##", "#####.", "##.##.", "##..##", "##..##", "##..##"}};
const TGlyph E = {2, {".####.", "##..##", "##..##", "######", "##....", "##..##", ".####.", nullptr, nullptr}};
const TGlyph S = {2, {".#####", "##....", "##....", ".####.", "....##", "....##", "#####.", nullptr, nullptr}};
const TGlyph T = {0, {".##..", ".##..", "#####", ".##..", ".##..", ".##..", ".##..", ".##..", "..###"}};

void MakeReset(const QDir& out)
{
    const int w = 39;
    const int h = 17;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // t runs from 0 on the top row to 1 on the bottom row of the gradient.
        const double t = static_cast<double>(y) / (h - 1);
        QColor c = Mix(QColor(58, 96, 196), QColor(8, 18, 84), t);
        if (y == 0) {
            // A lighter top row gives the button a lit upper edge.
            c = Lighter(c, 0.25);
        }
        for (int x = 0; x < w; ++x) {
            img.setPixelColor(x, y, c);
        }
    }
    const TGlyph* word[] = {&R, &E, &S, &E, &T};
    // Starting at -1 cancels the gap after the last letter: 6 + 6 + 6 + 6 + 5 widths plus 5 gaps,
    // less 1, gives 33.
    int width = -1;
    for (const TGlyph* g : word) {
        width += static_cast<int>(std::strlen(g->Rows[0])) + 1;
    }
    const int top = 4;
    auto stamp = [&](int dx, int dy, const QColor& colour) {
        // (39 - 33) / 2 = 3, so the word spans columns 3 to 35.
        int x0 = (w - width) / 2 + dx;
        for (const TGlyph* g : word) {
            const int gw = static_cast<int>(std::strlen(g->Rows[0]));
            for (int r = 0; r < 9 && g->Rows[r] != nullptr; ++r) {
                for (int c = 0; c < gw; ++c) {
                    const int x = x0 + c;
                    const int y = top + g->Top + r + dy;
                    // The bounds check clips the one-pixel shadow offset at the edges of the
                    // image.
                    if (g->Rows[r][c] == '#' && x >= 0 && x < w && y >= 0 && y < h) {
                        img.setPixelColor(x, y, colour);
                    }
                }
            }
            x0 += gw + 1;
        }
    };
    // The dark shadow is stamped first, offset by one pixel, and the white word is stamped over
    // it.
    stamp(1, 1, QColor(0, 6, 40));
    stamp(0, 0, QColor(255, 255, 255));
    SaveBmp24(img, out.filePath("BTRESET.bmp"));
}

QPainterPath Gear(const QPointF& c, double outer, double inner, double hole, int teeth, double turn)
{
    QPainterPath rim;
    // Each tooth takes one step of angle: it rises from the inner radius at ±0.30 step to the
    // outer radius at ±0.17 step. The chord to the next tooth forms the root between them.
    const double step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const double a = turn + i * step;
        const double pts[4][2] = {{a - step * 0.30, inner}, {a - step * 0.17, outer}, {a + step * 0.17, outer},
                                  {a + step * 0.30, inner}};
        for (int k = 0; k < 4; ++k) {
            const QPointF p(c.x() + pts[k][1] * std::cos(pts[k][0]), c.y() + pts[k][1] * std::sin(pts[k][0]));
            // Only the very first point opens the path; every later point, across all teeth,
            // continues one closed outline.
            if (i == 0 && k == 0) {
                rim.moveTo(p);
            } else {
                rim.lineTo(p);
            }
        }
    }
    rim.closeSubpath();
    QPainterPath bore;
    bore.addEllipse(c, hole, hole);
    // Subtracting the bore leaves a hole through the gear.
    return rim.subtracted(bore);
}

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // The window colour as background lets these icons blend into the window.
    img.fill(WindowColour);
    return img;
}

void MakeConfig(const QDir& out)
{
    QImage img = Canvas(20, 20);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The focal point is offset up and left so that each gear is lit from the top left.
        auto draw = [&p](const QPainterPath& gear, const QPointF& c, double r, const QColor& colour) {
            QRadialGradient g(c, r, c - QPointF(r * 0.4, r * 0.5));
            g.setColorAt(0, Lighter(colour, 0.45));
            g.setColorAt(1, Darker(colour, 0.25));
            p.setPen(QPen(Darker(colour, 0.6), 0.9));
            p.setBrush(g);
            p.drawPath(gear);
        };
        draw(Gear({7.6, 7.6}, 7.2, 5.2, 2.0, 8, 0.2), {7.6, 7.6}, 7.2, QColor(40, 90, 210));
        // The smaller seven-tooth gear is drawn second, so it overlaps the larger one at the lower
        // right.
        draw(Gear({14.6, 14.4}, 5.0, 3.5, 1.4, 7, 0.1), {14.6, 14.4}, 5.0, QColor(70, 150, 235));
    }
    SaveBmp8(img, out.filePath("BTCONFIG.bmp"));
}

void MakeAbout(const QDir& out)
{
    QImage img = Canvas(20, 20);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 1.5, 17, 13), 4.5, 4.5);
        QPainterPath tail;
        tail.moveTo(4.5, 13);
        tail.lineTo(3.2, 18.6);
        tail.lineTo(9.5, 13);
        tail.closeSubpath();
        // Uniting the tail with the rounded rectangle gives one outline with no seam where they
        // meet.
        bubble = bubble.united(tail);
        QLinearGradient g(0, 1.5, 0, 15);
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(255, 244, 190));
        p.setPen(QPen(QColor(40, 50, 110), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(g);
        p.drawPath(bubble);
        QPainterPath mark;
        mark.moveTo(7.4, 6.2);
        // The two cubics form the hook of a question mark, and the dot below completes it.
        mark.cubicTo(7.4, 3.6, 12.6, 3.6, 12.6, 6.0);
        mark.cubicTo(12.6, 7.8, 10.0, 7.8, 10.0, 9.8);
        p.setPen(QPen(QColor(20, 70, 200), 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 70, 200));
        p.drawEllipse(QPointF(10.0, 12.2), 1.1, 1.1);
    }
    SaveBmp8(img, out.filePath("BTABOUT.bmp"));
}

void MakeInternet(const QDir& out)
{
    QImage img = Canvas(30, 22);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The same DrawCrown as the royal block, scaled into a 27.5 by 21 box.
        DrawCrown(p, QRectF(1.0, 0.5, 27.5, 21.0));
    }
    SaveBmp8(img, out.filePath("BTINTERNET.bmp"));
}

} // namespace

// Each of the four pictures is built and saved on its own, so the call order has no effect on the
// files.
void MakeButtonPictures(const QDir& out)
{
    MakeReset(out);
    MakeConfig(out);
    MakeAbout(out);
    MakeInternet(out);
}

} // namespace gen
