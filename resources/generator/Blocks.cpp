// Block pictures: bevelled tiles with a grain texture and one motif each.

#include "Common.h"
#include "Generators.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gen {
namespace {

// The same constant as std::numbers::pi, used by every angle computation here except the Clover
// case, which spells std::numbers::pi out.
constexpr double Pi = std::numbers::pi;

// Picks the branch DrawMotif takes for a tile; Crown and Jewel also make MakeTile treat the tile
// as royal, with a deeper inset, a velvet field, a larger motif radius and a deeper bevel.
enum class TMotif { Star, Heart, Leaf, Gem, Moon, Shell, Flower, Clover, Drop, Sun, Crown, Jewel };
// Picks which shade formula PaintTexture applies per pixel.
enum class TGrain { Stone, Wood, Metal };

// One entry per output picture: Name plus ".bmp" becomes the file name, Width and Height are the
// image size in pixels, and Seed is the only input to both noise sources, so the texture varies
// only with it.
struct TTile {
    const char* Name;
    int Width;
    int Height;
    QColor Base;
    TGrain Grain;
    TMotif Motif;
    QColor Accent;
    std::uint32_t Seed;
};

// Fills the picture with the base colour worked by the grain texture.
void PaintTexture(QImage& img, const TTile& t)
{
    // The second noise source is seeded from a value derived from Seed so its detail differs from
    // the coarse field; for seed 101 this is 101 * 7919 + 13 = 799832, and the unsigned arithmetic
    // wraps rather than overflowing for large seeds.
    const TNoise noise(t.Seed);
    const TNoise fine(t.Seed * 7919U + 13U);
    // The grain runs along the longer side, and square tiles count as wide; for a 40 by 80 tile
    // alongX is false, so u takes y and the grain runs vertically.
    const bool alongX = t.Width >= t.Height;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const double u = alongX ? x : y; // along the grain
            const double v = alongX ? y : x; // across it
            double shade = 1.0;
            switch (t.Grain) {
            case TGrain::Wood: {
                // Low-frequency noise shifts the phase of the sine, so the rings wobble instead of
                // being straight stripes about 5.5 pixels apart (2π / 1.15).
                const double warp = noise.Fractal(u * 0.03, v * 0.12, 3) * 9.0;
                // One period of the sine is one ring.
                const double ring = std::sin((v + warp) * 1.15);
                shade = 0.93 + 0.06 * ring + 0.10 * (fine.Fractal(u * 0.25, v * 0.9, 2) - 0.5);
                break;
            }
            case TGrain::Stone: {
                // Stone ignores grain direction and samples x and y directly, so a tall and a wide
                // stone tile would look alike.
                const double cloud = noise.Fractal(x * 0.09, y * 0.09, 4);
                // Raising |sin| to the sixth power keeps only the peaks, giving thin bright veins:
                // 0.9 becomes about 0.53, while 0.5 drops to about 0.016.
                const double vein = std::abs(std::sin((x + y * 0.6) * 0.12 + cloud * 7.0));
                shade = 0.86 + 0.20 * cloud + 0.08 * std::pow(vein, 6.0) +
                        0.05 * (fine.Value(x * 0.8, y * 0.8) - 0.5);
                break;
            }
            case TGrain::Metal: {
                const double streak = fine.Fractal(u * 0.02, v * 1.3, 2);
                // The highlight is centred at 35% across and 30% down, measured at pixel centres
                // via the +0.5; at the far corner, hypot(0.65, 0.7) is about 0.955, so glow falls
                // to about 0.67.
                const double glow = 1.0 - 0.35 * std::hypot((x + 0.5) / img.width() - 0.35,
                                                            (y + 0.5) / img.height() - 0.3);
                shade = (0.86 + 0.10 * streak) * glow + 0.06 * noise.Fractal(x * 0.05, y * 0.05, 3);
                break;
            }
            }
            // Every grain effect reaches the image only through this single shade factor applied
            // to the base colour.
            img.setPixelColor(x, y, Scale(t.Base, shade));
        }
    }
}

// Light top and left edges, dark bottom and right ones, mitred at the corners.
void PaintBevel(QImage& img, int depth, double strength)
{
    const int w = img.width();
    const int h = img.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance to the nearer of the top and left edges.
            const int lightDist = std::min(x, y);
            // Distance to the nearer of the bottom and right edges.
            const int darkDist = std::min(w - 1 - x, h - 1 - y);
            // Only pixels within depth of some edge are touched; the interior keeps its painted
            // colour.
            const int dist = std::min(lightDist, darkDist);
            if (dist >= depth) {
                continue;
            }
            // On the diagonal of the top-right and bottom-left corners the
            // shadow wins, as with a raised button.
            const bool light = lightDist < darkDist;
            // The effect fades with distance from the edge but never below 45% of strength; with
            // strength 0.6, depth 3 and dist 2 it is 0.6 * (1 - 2/3 * 0.55) ≈ 0.38.
            const double t = strength * (1.0 - static_cast<double>(dist) / depth * 0.55);
            const QColor c = img.pixelColor(x, y);
            img.setPixelColor(x, y, light ? Lighter(c, t * 0.75) : Darker(c, t * 0.8));
        }
    }
    // A hairline round the outside keeps neighbouring blocks apart on the board.
    for (int x = 0; x < w; ++x) {
        // Bottom and right edges get a strong darkening and top and left a faint one; the corner
        // pixels are hit by both loops and darken twice.
        img.setPixelColor(x, h - 1, Darker(img.pixelColor(x, h - 1), 0.35));
        img.setPixelColor(x, 0, Darker(img.pixelColor(x, 0), 0.08));
    }
    for (int y = 0; y < h; ++y) {
        img.setPixelColor(w - 1, y, Darker(img.pixelColor(w - 1, y), 0.35));
        img.setPixelColor(0, y, Darker(img.pixelColor(0, y), 0.08));
    }
}

// An engraved groove inside the bevel: dark line, light line under it.
void PaintGroove(QPainter& p, const QRectF& r, const QColor& base)
{
    // The light line is drawn first, offset down-right, and the dark line is drawn over it, so
    // only the light line's lower-right side shows and the groove reads as cut in.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Lighter(base, 0.35), 1.0));
    p.drawRoundedRect(r.translated(0.7, 0.7), 3, 3);
    p.setPen(QPen(Darker(base, 0.40), 1.0));
    p.drawRoundedRect(r, 3, 3);
}

// Fills a shape with its drop shadow underneath.
void FillShaded(QPainter& p, const QPainterPath& path, const QBrush& brush, const QColor& outline, double width)
{
    // The translucent black copy is drawn first, offset down-right, so the real shape covers all
    // of it except the shadow edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawPath(path.translated(1.2, 1.4));
    p.setBrush(brush);
    // A width of zero or less gives no outline. The function leaves this pen and brush set, so
    // callers that draw more afterwards set their own pen first.
    p.setPen(width > 0 ? QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
    p.drawPath(path);
}

// The focal point is moved up and left of the centre so the bright stop sits toward the top-left
// light; stops run light at the focal point, the plain colour at 55% and darker at the rim.
QRadialGradient Glow(const QPointF& c, double r, const QColor& colour)
{
    QRadialGradient g(c, r, c - QPointF(r * 0.35, r * 0.4));
    g.setColorAt(0.0, Lighter(colour, 0.6));
    g.setColorAt(0.55, colour);
    g.setColorAt(1.0, Darker(colour, 0.35));
    return g;
}

// Produces 2 * points vertices alternating between outer and inner radius, π / points apart.
// Subtracting π/2 puts the first tip straight up on screen; with 5 points the vertices fall every
// 36° from -90°.
QPainterPath StarPath(const QPointF& c, double outer, double inner, int points, double turn)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = turn - Pi / 2 + i * Pi / points;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    path.closeSubpath();
    return path;
}

// Vertices sit at π/8 + i·π/4, which gives the octagon flat top, bottom and side edges; the inner
// ring at 0.55 r forms the flat table.
void DrawGem(QPainter& p, const QPointF& c, double r, const QColor& colour)
{
    // An octagonal cut stone seen from above: a table in the middle and
    // facets round it, alternately lit and shaded.
    std::vector<QPointF> outer;
    std::vector<QPointF> inner;
    for (int i = 0; i < 8; ++i) {
        const double a = Pi / 8 + i * Pi / 4;
        outer.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        inner.emplace_back(c.x() + r * 0.55 * std::cos(a), c.y() + r * 0.55 * std::sin(a));
    }
    QPainterPath body;
    body.moveTo(outer[0]);
    for (int i = 1; i < 8; ++i) {
        body.lineTo(outer[i]);
    }
    body.closeSubpath();
    // The body is filled and outlined first; the facets painted over it without a pen cover the
    // inner part of that outline.
    FillShaded(p, body, colour, Darker(colour, 0.6), 1.0);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        QPainterPath facet;
        facet.moveTo(outer[i]);
        facet.lineTo(outer[(i + 1) % 8]);
        facet.lineTo(inner[(i + 1) % 8]);
        facet.lineTo(inner[i]);
        facet.closeSubpath();
        // Facets facing the top left catch the light.
        const double a = Pi / 8 + (i + 0.5) * Pi / 4;
        // This is the dot product of the facet's outward direction with the unit vector toward the
        // top left, where y grows downward. For i = 4, a = 5π/4 and lit = 1, so that facet is
        // lightened by 0.45; for i = 0, a = π/4 and lit = -1, so it is darkened by 0.45.
        const double lit = -(std::cos(a) + std::sin(a)) / std::sqrt(2.0);
        p.setBrush(lit > 0 ? Lighter(colour, 0.45 * lit) : Darker(colour, -0.45 * lit));
        p.drawPath(facet);
    }
    QPainterPath table;
    table.moveTo(inner[0]);
    for (int i = 1; i < 8; ++i) {
        table.lineTo(inner[i]);
    }
    table.closeSubpath();
    QLinearGradient g(c - QPointF(r, r) * 0.5, c + QPointF(r, r) * 0.5);
    g.setColorAt(0, Lighter(colour, 0.35));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.drawPath(table);
    // The outline is stroked again because the facets covered the first one.
    p.setPen(QPen(Darker(colour, 0.6), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    // A small four-point sparkle at the upper left of the table serves as a highlight.
    p.drawPath(StarPath(c - QPointF(r * 0.3, r * 0.3), r * 0.28, r * 0.07, 4, 0));
}

void DrawMotif(QPainter& p, TMotif motif, const QPointF& c, double r, const QColor& accent, const QColor& base)
{
    // A darkened base colour is the outline for most motifs, so the edges match the tile rather
    // than the accent.
    const QColor ink = Darker(base, 0.55);
    switch (motif) {
    case TMotif::Star:
        FillShaded(p, StarPath(c, r, r * 0.45, 5, 0), Glow(c, r, accent), ink, 1.0);
        break;
    case TMotif::Heart: {
        QPainterPath path;
        path.moveTo(c.x(), c.y() + r * 0.85);
        // The two cubics mirror each other about the vertical through c, running from the point at
        // 0.85 r below the centre to the dip at 0.4 r above it.
        path.cubicTo(c.x() - r * 1.25, c.y() + r * 0.05, c.x() - r * 0.8, c.y() - r * 1.05, c.x(), c.y() - r * 0.4);
        path.cubicTo(c.x() + r * 0.8, c.y() - r * 1.05, c.x() + r * 1.25, c.y() + r * 0.05, c.x(), c.y() + r * 0.85);
        FillShaded(p, path, Glow(c, r, accent), ink, 1.0);
        // FillShaded left its outline pen set, so it is cleared before the highlight is drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QPointF(c.x() - r * 0.42, c.y() - r * 0.38), r * 0.16, r * 0.11);
        break;
    }
    case TMotif::Leaf: {
        const QPointF tip(c.x() + r * 0.75, c.y() - r * 0.75);
        const QPointF stem(c.x() - r * 0.7, c.y() + r * 0.7);
        QPainterPath path;
        path.moveTo(stem);
        // The two quadratic curves bulge to opposite sides of the diagonal from stem to tip,
        // making the leaf's two halves.
        path.quadTo(c.x() - r * 1.1, c.y() - r * 0.9, tip.x(), tip.y());
        path.quadTo(c.x() + r * 0.9, c.y() + r * 1.1, stem.x(), stem.y());
        FillShaded(p, path, Glow(c, r, accent), ink, 1.0);
        p.setPen(QPen(Darker(accent, 0.45), 1.0, Qt::SolidLine, Qt::RoundCap));
        // The midrib starts 0.2 r beyond the stem point, so it shows as a short stalk.
        p.drawLine(QPointF(stem.x() - r * 0.2, stem.y() + r * 0.2), tip);
        for (int i = 1; i <= 3; ++i) {
            // Vein pairs sit at 22%, 44% and 66% of the way from stem to tip.
            const double t = i * 0.22;
            const QPointF on = stem + (tip - stem) * t;
            p.drawLine(on, on + QPointF(-r * 0.05, -r * 0.38));
            p.drawLine(on, on + QPointF(r * 0.38, r * 0.05));
        }
        break;
    }
    case TMotif::Gem:
        DrawGem(p, c, r, accent);
        break;
    case TMotif::Moon: {
        QPainterPath disc;
        disc.addEllipse(c, r, r);
        QPainterPath bite;
        bite.addEllipse(QPointF(c.x() + r * 0.55, c.y() - r * 0.3), r * 0.85, r * 0.85);
        // The disc minus a larger disc shifted up and right leaves a crescent.
        FillShaded(p, disc.subtracted(bite), Glow(c, r, accent), ink, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Lighter(accent, 0.5));
        p.drawPath(StarPath(QPointF(c.x() + r * 0.55, c.y() + r * 0.35), r * 0.25, r * 0.09, 4, 0));
        break;
    }
    case TMotif::Shell: {
        // A scallop: a fan of ribs over a small hinge.
        const QPointF hinge(c.x(), c.y() + r * 0.85);
        QPainterPath fan;
        fan.moveTo(hinge);
        const int ribs = 7;
        for (int i = 0; i <= ribs; ++i) {
            // Edge points run from π + 0.25 to 2π - 0.25; with y growing downward, this is the
            // upper half, arranged as an arc of ribs + 1 = 8 points centred 0.15 r below c.
            const double a = Pi + 0.25 + i * (Pi - 0.5) / ribs;
            const QPointF edge(c.x() + r * std::cos(a), c.y() + r * 0.15 + r * std::sin(a));
            if (i == 0) {
                fan.lineTo(edge);
            } else {
                // Each scallop's control point sits at the mid-angle between two edge points,
                // pushed out to 1.18 r, so every rib edge bulges outward.
                const double m = a - (Pi - 0.5) / ribs / 2;
                fan.quadTo(c.x() + r * 1.18 * std::cos(m), c.y() + r * 0.15 + r * 1.18 * std::sin(m), edge.x(),
                           edge.y());
            }
        }
        fan.closeSubpath();
        FillShaded(p, fan, Glow(c, r, accent), ink, 1.0);
        p.setPen(QPen(Darker(accent, 0.35), 0.9, Qt::SolidLine, Qt::RoundCap));
        // Rib lines go only to interior edge points 1 to 6; the first and last coincide with the
        // fan's sides.
        for (int i = 1; i < ribs; ++i) {
            const double a = Pi + 0.25 + i * (Pi - 0.5) / ribs;
            p.drawLine(hinge, QPointF(c.x() + r * 0.95 * std::cos(a), c.y() + r * 0.15 + r * 0.95 * std::sin(a)));
        }
        QPainterPath ear;
        ear.addRoundedRect(QRectF(hinge.x() - r * 0.4, hinge.y() - r * 0.2, r * 0.8, r * 0.3), 2, 2);
        FillShaded(p, ear, Darker(accent, 0.1), ink, 0.8);
        break;
    }
    case TMotif::Flower: {
        QPainterPath petals;
        for (int i = 0; i < 5; ++i) {
            const double a = -Pi / 2 + i * 2 * Pi / 5;
            QPainterPath petal;
            // Each petal is built at the origin pointing up, then rotated about c. Uniting the
            // petals into one path gives the whole flower a single shadow and outline; for i = 0
            // the rotation is zero.
            petal.addEllipse(QPointF(0, -r * 0.52), r * 0.34, r * 0.5);
            QTransform m;
            m.translate(c.x(), c.y());
            m.rotateRadians(a + Pi / 2);
            petals = petals.united(m.map(petal));
        }
        FillShaded(p, petals, Glow(c, r, accent), ink, 1.0);
        QPainterPath heart;
        heart.addEllipse(c, r * 0.28, r * 0.28);
        FillShaded(p, heart, Glow(c, r * 0.3, QColor(250, 200, 60)), Darker(QColor(250, 200, 60), 0.5), 0.8);
        break;
    }
    case TMotif::Clover: {
        QPainterPath leaves;
        for (int i = 0; i < 4; ++i) {
            QPainterPath leaf;
            leaf.addEllipse(QPointF(0, -r * 0.5), r * 0.31, r * 0.48);
            QTransform m;
            m.translate(c.x(), c.y() - r * 0.1);
            // QTransform::rotate takes degrees, unlike rotateRadians above, so the leaves lie at
            // 45°, 135°, 225° and 315°.
            m.rotate(45 + i * 90);
            leaves = leaves.united(m.map(leaf));
        }
        p.setPen(QPen(Darker(accent, 0.45), r * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath stem;
        stem.moveTo(c.x(), c.y());
        stem.quadTo(c.x() + r * 0.3, c.y() + r * 0.8, c.x() + r * 0.8, c.y() + r * 1.2);
        // The stem is drawn before the leaves so that its upper end is hidden under them.
        p.drawPath(stem);
        FillShaded(p, leaves, Glow(c, r, accent), ink, 1.0);
        p.setPen(QPen(Darker(accent, 0.4), 0.9, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            const double a = std::numbers::pi / 4 + i * std::numbers::pi / 2;
            const QPointF hub(c.x(), c.y() - r * 0.1);
            // The angles π/4 + i·π/2 cover the same four diagonals as the leaves, so one vein runs
            // along each leaf from the shifted hub.
            p.drawLine(hub, hub + QPointF(std::cos(a), std::sin(a)) * (r * 0.75));
        }
        break;
    }
    case TMotif::Drop: {
        QPainterPath path;
        path.moveTo(c.x(), c.y() - r);
        path.cubicTo(c.x() + r * 0.25, c.y() - r * 0.5, c.x() + r * 0.8, c.y(), c.x() + r * 0.75, c.y() + r * 0.35);
        // The arc starts at angle 0, which is exactly the current point (0.75 r right, 0.35 r
        // down), and sweeps 180° clockwise through the bottom at 1.05 r below c to the matching
        // left point.
        path.arcTo(QRectF(c.x() - r * 0.75, c.y() - r * 0.35, r * 1.5, r * 1.4), 0, -180);
        path.cubicTo(c.x() - r * 0.8, c.y(), c.x() - r * 0.25, c.y() - r * 0.5, c.x(), c.y() - r);
        // The glow centre is moved 0.3 r down to sit in the round bulb rather than the narrow top.
        FillShaded(p, path, Glow(QPointF(c.x(), c.y() + r * 0.3), r, accent), ink, 1.0);
        p.setPen(QPen(QColor(255, 255, 255, 200), r * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes angles in sixteenths of a degree, so this is a 60° highlight starting at
        // 150°, on the upper left of the bulb.
        p.drawArc(QRectF(c.x() - r * 0.5, c.y() - r * 0.1, r, r), 150 * 16, 60 * 16);
        break;
    }
    case TMotif::Sun: {
        // A 12-point star with a 0.62 r inner radius gives short rays; the 0.55 r disc on top
        // hides the star's body, leaving only the ray tips.
        FillShaded(p, StarPath(c, r, r * 0.62, 12, 0), Glow(c, r, Lighter(accent, 0.2)), ink, 0.8);
        QPainterPath disc;
        disc.addEllipse(c, r * 0.55, r * 0.55);
        FillShaded(p, disc, Glow(c, r * 0.55, accent), Darker(accent, 0.45), 0.8);
        break;
    }
    case TMotif::Crown:
        // The box is 2 r wide and 1.6 r high, centred on c.
        DrawCrown(p, QRectF(c.x() - r, c.y() - r * 0.8, 2 * r, 1.6 * r));
        break;
    case TMotif::Jewel: {
        QPainterPath setting;
        setting.addEllipse(c, r, r);
        FillShaded(p, setting, Glow(c, r, QColor(240, 200, 80)), QColor(110, 70, 0), 1.2);
        p.setPen(QPen(QColor(150, 100, 10), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.86, r * 0.86);
        for (int i = 0; i < 12; ++i) {
            const double a = i * Pi / 6;
            p.setPen(Qt::NoPen);
            // The twelve beads, one every 30° at 0.93 r, have a fixed 1.8-pixel radius that does
            // not scale with r.
            p.setBrush(Glow(QPointF(c.x() + r * 0.93 * std::cos(a), c.y() + r * 0.93 * std::sin(a)), 2.2,
                            QColor(255, 236, 150)));
            p.drawEllipse(QPointF(c.x() + r * 0.93 * std::cos(a), c.y() + r * 0.93 * std::sin(a)), 1.8, 1.8);
        }
        // The gem is drawn last, at 0.75 r, inside the inner ring at 0.86 r.
        DrawGem(p, c, r * 0.75, accent);
        break;
    }
    }
}

void MakeTile(const TTile& t, const QDir& out)
{
    // Format_RGB32 has no alpha, so every pixel gets its colour from PaintTexture before anything
    // else is drawn.
    QImage img(t.Width, t.Height, QImage::Format_RGB32);
    PaintTexture(img, t);
    const bool royal = t.Motif == TMotif::Crown || t.Motif == TMotif::Jewel;
    {
        // The painter lives in this inner scope so that it has finished before PaintBevel reads
        // and writes the pixels directly.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const double inset = royal ? 6.5 : 5.5;
        // For a 40-pixel side the panel spans 5.5 to 33.5 (width 40 - 11 - 1 = 28); for the
        // 80-pixel royal tiles it spans 6.5 to 72.5.
        const QRectF panel(inset, inset, t.Width - 2 * inset - 1, t.Height - 2 * inset - 1);
        PaintGroove(p, panel, t.Base);
        if (royal) {
            // A second, finer frame and a velvet field make the big block stand out.
            const QRectF field = panel.adjusted(3, 3, -3, -3);
            QRadialGradient velvet(field.center(), field.width() * 0.7);
            const QColor cloth = t.Motif == TMotif::Crown ? QColor(120, 20, 40) : QColor(40, 30, 110);
            velvet.setColorAt(0, Lighter(cloth, 0.12));
            velvet.setColorAt(1, Darker(cloth, 0.45));
            p.setPen(QPen(Darker(t.Base, 0.45), 1.0));
            p.setBrush(velvet);
            p.drawRoundedRect(field, 3, 3);
            p.setPen(QPen(Lighter(t.Base, 0.45), 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(field.adjusted(-1.2, -1.2, 1.2, 1.2), 4, 4);
        }
        const QPointF centre(t.Width / 2.0, t.Height / 2.0);
        // For a 40 by 80 tile the radius is 40 * 0.29 = 11.6; for the 80 by 80 royal tiles it is
        // 80 * 0.33 = 26.4.
        const double radius = std::min(t.Width, t.Height) * (royal ? 0.33 : 0.29);
        if (t.Width != t.Height) {
            // Studs at both ends of the long block.
            const bool wide = t.Width > t.Height;
            for (int side = -1; side <= 1; side += 2) {
                // The studs sit 33% of the long side on each side of the centre: on a 40 by 80
                // tile, at y = 40 ± 26.4.
                const QPointF at = centre + (wide ? QPointF(side * t.Width * 0.33, 0) : QPointF(0, side * t.Height * 0.33));
                QPainterPath stud;
                stud.addEllipse(at, 3.2, 3.2);
                FillShaded(p, stud, Glow(at, 3.2, Lighter(t.Accent, 0.1)), Darker(t.Base, 0.55), 0.8);
            }
        }
        DrawMotif(p, t.Motif, centre, radius, t.Accent, t.Base);
    }
    // The bevel comes after all the painting so that it shades the motif and the groove at the
    // edges as well.
    PaintBevel(img, royal ? 4 : 3, royal ? 0.75 : 0.6);
    SaveBmp24(img, out.filePath(QString::fromLatin1(t.Name) + ".bmp"));
}

} // namespace

// This is outside the unnamed namespace because the button pictures also use it. The at helper
// maps fractions of the box to points, so the same outline works for a 26-pixel motif and for a
// 27.5-pixel-wide button.
void DrawCrown(QPainter& p, const QRectF& box)
{
    const double w = box.width();
    const double h = box.height();
    auto at = [&](double fx, double fy) { return QPointF(box.left() + fx * w, box.top() + fy * h); };
    const QColor gold(244, 196, 48);
    QPainterPath crown;
    // Seven points: the two base corners, three tips at the side and middle, and two valleys at
    // 55% height between them.
    crown.moveTo(at(0.10, 0.86));
    crown.lineTo(at(0.04, 0.30));
    crown.lineTo(at(0.30, 0.55));
    crown.lineTo(at(0.50, 0.14));
    crown.lineTo(at(0.70, 0.55));
    crown.lineTo(at(0.96, 0.30));
    crown.lineTo(at(0.90, 0.86));
    crown.closeSubpath();
    QLinearGradient g(at(0, 0.1), at(0, 0.9));
    g.setColorAt(0, QColor(255, 240, 160));
    g.setColorAt(0.45, gold);
    g.setColorAt(1, QColor(170, 110, 10));
    // The outline width grows with the box but never goes below 0.8; for the royal crown motif, w
    // = 52.8 gives 1.32, and the button's 27.5 gives 0.6875, so the floor of 0.8 applies.
    FillShaded(p, crown, g, QColor(100, 60, 0), std::max(0.8, w / 40));
    QPainterPath band;
    band.addRoundedRect(QRectF(at(0.08, 0.70), at(0.92, 0.90)), h * 0.04, h * 0.04);
    QLinearGradient bg(at(0, 0.7), at(0, 0.9));
    bg.setColorAt(0, QColor(255, 226, 120));
    bg.setColorAt(1, QColor(190, 130, 20));
    FillShaded(p, band, bg, QColor(100, 60, 0), std::max(0.7, w / 50));
    const double ball = std::max(1.3, w * 0.06);
    // The balls sit on the same three tip points as the outline.
    for (const QPointF& tip : {at(0.04, 0.30), at(0.50, 0.14), at(0.96, 0.30)}) {
        p.setPen(QPen(QColor(100, 60, 0), 0.6));
        p.setBrush(Glow(tip, ball, QColor(255, 250, 235)));
        p.drawEllipse(tip, ball, ball);
    }
    const double stone = std::max(1.2, w * 0.055);
    const QColor stones[3] = {QColor(40, 90, 220), QColor(220, 30, 50), QColor(30, 160, 80)};
    for (int i = 0; i < 3; ++i) {
        // The three stones sit on the band at 27%, 50% and 73% across.
        const QPointF c = at(0.27 + i * 0.23, 0.80);
        p.setPen(QPen(Darker(stones[i], 0.5), 0.5));
        p.setBrush(Glow(c, stone, stones[i]));
        p.drawEllipse(c, stone, stone * 0.8);
    }
    const QPointF ruby = at(0.5, 0.52);
    p.setPen(QPen(QColor(90, 0, 10), 0.5));
    p.setBrush(Glow(ruby, stone * 1.2, QColor(220, 30, 50)));
    p.drawEllipse(ruby, stone * 1.1, stone * 1.25);
}

void MakeBlockPictures(const QDir& out)
{
    // Sixteen entries, each with its own seed. MakeTile writes one BMP per entry into out, named
    // after Name.
    const TTile tiles[] = {
        {"PIC11_1", 40, 40, QColor(38, 132, 140), TGrain::Stone, TMotif::Star, QColor(255, 210, 70), 101},
        {"PIC11_2", 40, 40, QColor(176, 40, 52), TGrain::Stone, TMotif::Heart, QColor(255, 170, 190), 102},
        {"PIC11_3", 40, 40, QColor(52, 120, 58), TGrain::Stone, TMotif::Leaf, QColor(160, 225, 110), 103},
        {"PIC11_4", 40, 40, QColor(104, 58, 150), TGrain::Stone, TMotif::Gem, QColor(80, 220, 235), 104},
        {"PIC11_5", 40, 40, QColor(64, 86, 140), TGrain::Stone, TMotif::Moon, QColor(255, 236, 150), 105},
        {"PIC12_1", 40, 80, QColor(128, 82, 48), TGrain::Wood, TMotif::Shell, QColor(255, 222, 196), 201},
        {"PIC12_2", 40, 80, QColor(214, 118, 36), TGrain::Wood, TMotif::Flower, QColor(255, 244, 235), 202},
        {"PIC12_3", 40, 80, QColor(122, 132, 50), TGrain::Wood, TMotif::Clover, QColor(196, 250, 150), 203},
        {"PIC12_4", 40, 80, QColor(36, 70, 150), TGrain::Wood, TMotif::Drop, QColor(120, 200, 255), 204},
        {"PIC12_5", 40, 80, QColor(168, 52, 120), TGrain::Wood, TMotif::Star, QColor(255, 240, 170), 205},
        {"PIC21_1", 80, 40, QColor(196, 150, 92), TGrain::Wood, TMotif::Sun, QColor(250, 130, 40), 301},
        {"PIC21_2", 80, 40, QColor(40, 140, 110), TGrain::Wood, TMotif::Leaf, QColor(220, 240, 130), 302},
        {"PIC21_3", 80, 40, QColor(120, 30, 56), TGrain::Wood, TMotif::Gem, QColor(250, 200, 60), 303},
        {"PIC21_4", 80, 40, QColor(110, 120, 132), TGrain::Wood, TMotif::Moon, QColor(190, 230, 255), 304},
        {"PIC22_1", 80, 80, QColor(222, 172, 52), TGrain::Metal, TMotif::Crown, QColor(255, 220, 90), 401},
        {"PIC22_2", 80, 80, QColor(222, 172, 52), TGrain::Metal, TMotif::Jewel, QColor(220, 24, 60), 402},
    };
    for (const TTile& t : tiles) {
        MakeTile(t, out);
    }
}

} // namespace gen
