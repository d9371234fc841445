// The About box animation: a ginger cat asleep on a cushion, with one more
// "Z" floating up in each frame.

#include "Common.h"
#include "Generators.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace gen {
namespace {

// Also fills the whole strip in MakeSleeper, so every frame shares this background.
const QColor Sky(0xA6, 0xCA, 0xF0);
const QColor Fur(238, 150, 70);
const QColor FurDark(196, 104, 40);
const QColor FurLine(130, 70, 30);
const QColor Cream(255, 236, 205);
const QColor Pink(246, 160, 170);

QPainterPath Triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// A four-pointed star with tips r from c; each quadTo uses c as its control point, so the sides
// bow in towards the centre.
QPainterPath Twinkle(const QPointF& c, double r)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x(), c.y(), c.x() + r, c.y());
    path.quadTo(c.x(), c.y(), c.x(), c.y() + r);
    path.quadTo(c.x(), c.y(), c.x() - r, c.y());
    path.quadTo(c.x(), c.y(), c.x(), c.y() - r);
    return path;
}

void DrawSky(QPainter& p)
{
    // Covers one 200 x 133 frame; the caller's translation places it in the right band.
    p.fillRect(QRectF(0, 0, 200, 133), Sky);
    QPainterPath moon;
    moon.addEllipse(QPointF(24, 22), 11, 11);
    QPainterPath bite;
    // The bite disc sits up and right of the moon's centre, so subtracting it leaves a crescent on
    // the lower left.
    bite.addEllipse(QPointF(30, 17), 9.5, 9.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 70));
    // A faint, larger disc drawn first gives the moon a glow.
    p.drawEllipse(QPointF(24, 22), 14, 14);
    p.setBrush(QColor(255, 246, 196));
    p.drawPath(moon.subtracted(bite));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawPath(Twinkle({52, 12}, 3.5));
    p.drawPath(Twinkle({176, 24}, 4.5));
    p.drawPath(Twinkle({186, 66}, 3.0));
    p.drawPath(Twinkle({12, 56}, 2.5));
}

void DrawCushion(QPainter& p)
{
    p.setPen(Qt::NoPen);
    // The shadow is drawn before the pillow, so the pillow covers its upper part.
    p.setBrush(QColor(40, 70, 120, 45));
    p.drawEllipse(QPointF(100, 124), 78, 6);
    QPainterPath pillow;
    // Four cubic segments mirrored about x = 100 make a pillow with rounded ends, from y 90 to
    // about 121.
    pillow.moveTo(26, 104);
    pillow.cubicTo(24, 88, 60, 90, 100, 90);
    pillow.cubicTo(140, 90, 176, 88, 174, 104);
    pillow.cubicTo(176, 122, 140, 121, 100, 121);
    pillow.cubicTo(60, 121, 24, 122, 26, 104);
    // The gradient spans the pillow's height, lightest at its top edge.
    QLinearGradient g(0, 90, 0, 122);
    g.setColorAt(0, QColor(246, 184, 204));
    g.setColorAt(0.6, QColor(214, 130, 164));
    g.setColorAt(1, QColor(176, 96, 134));
    p.setBrush(g);
    p.setPen(QPen(QColor(140, 70, 104), 1.2));
    p.drawPath(pillow);
    // Piping round the middle of the cushion.
    p.setPen(QPen(QColor(255, 220, 232), 1.4, Qt::DashLine, Qt::RoundCap));
    QPainterPath seam;
    seam.moveTo(32, 107);
    seam.cubicTo(60, 112, 140, 112, 168, 107);
    p.drawPath(seam);
    for (const QPointF& corner : {QPointF(27, 104), QPointF(173, 104)}) {
        // The pen is set on every pass because the knot below replaces it.
        p.setPen(QPen(QColor(196, 140, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
        // side is -1 at the left corner and 1 at the right, so both tassels splay outward.
        const double side = corner.x() < 100 ? -1 : 1;
        p.drawLine(corner, corner + QPointF(side * 4, 7));
        p.drawLine(corner, corner + QPointF(side * 1.5, 8));
        p.setPen(QPen(QColor(150, 100, 10), 0.8));
        p.setBrush(QColor(248, 200, 70));
        p.drawEllipse(corner, 3.2, 3.2);
    }
}

void DrawCat(QPainter& p)
{
    // Body: a round loaf, lit from the top left.
    QPainterPath body;
    body.addEllipse(QPointF(106, 80), 44, 22);
    // The focal point up and left of the centre puts the highlight at the top left.
    QRadialGradient fur(QPointF(96, 68), 56, QPointF(88, 60));
    fur.setColorAt(0, Lighter(Fur, 0.35));
    fur.setColorAt(0.7, Fur);
    fur.setColorAt(1, FurDark);
    p.setPen(QPen(FurLine, 1.3));
    p.setBrush(fur);
    p.drawPath(body);
    // save and restore limit the clip to the stripes; without them every later part would be cut
    // to the body's outline.
    p.save();
    p.setClipPath(body);
    p.setPen(QPen(FurDark, 3.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // Stripes start at x 98, 111, 124 and 137.
        const double x = 98 + i * 13;
        QPainterPath stripe;
        stripe.moveTo(x, 56);
        stripe.quadTo(x + 5, 64, x + 2, 72);
        p.drawPath(stripe);
    }
    p.restore();

    // Tail wrapped round the front, its cream tip near the chin.
    QPainterPath tail;
    tail.moveTo(146, 86);
    tail.cubicTo(158, 104, 124, 108, 96, 104);
    tail.cubicTo(84, 102, 78, 100, 70, 101);
    p.setBrush(Qt::NoBrush);
    // Drawn twice, wide and dark, then narrower in fur colour, leaving an outline of (11.5 - 9) /
    // 2 = 1.25 on each side.
    p.setPen(QPen(FurLine, 11.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail);
    p.setPen(QPen(Fur, 9, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail);
    p.setPen(QPen(FurDark, 2.2, Qt::SolidLine, Qt::RoundCap));
    for (double t : {0.2, 0.38, 0.56}) {
        // pointAtPercent steps along the path's length, so the three marks follow the curve.
        const QPointF at = tail.pointAtPercent(t);
        p.drawLine(at + QPointF(-1, -4), at + QPointF(1, 4));
    }
    p.setPen(QPen(Cream, 8.5, Qt::SolidLine, Qt::RoundCap));
    // A very short line with round caps leaves a cream blob at the tail's end, near x 70.
    p.drawLine(QPointF(76, 100.6), QPointF(71, 101));

    // Front paws tucked under the chin.
    p.setPen(QPen(FurLine, 1.0));
    p.setBrush(Cream);
    p.drawEllipse(QPointF(52, 98), 7, 4.2);
    p.drawEllipse(QPointF(66, 100), 7, 4.2);

    // Ears behind the head.
    const QPainterPath leftEar = Triangle({44, 72}, {41, 50}, {60, 63});
    const QPainterPath rightEar = Triangle({62, 63}, {78, 49}, {80, 70});
    p.setPen(QPen(FurLine, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Fur);
    p.drawPath(leftEar);
    p.drawPath(rightEar);
    p.setPen(Qt::NoPen);
    p.setBrush(Pink);
    p.drawPath(Triangle({47, 68}, {44.5, 55}, {56, 63}));
    p.drawPath(Triangle({66, 63}, {76, 54}, {77, 67}));

    // Head.
    QPainterPath head;
    head.addEllipse(QPointF(61, 80), 21, 17);
    QRadialGradient face(QPointF(58, 74), 26, QPointF(52, 68));
    face.setColorAt(0, Lighter(Fur, 0.4));
    face.setColorAt(0.75, Fur);
    face.setColorAt(1, FurDark);
    p.setPen(QPen(FurLine, 1.3));
    p.setBrush(face);
    p.drawPath(head);
    p.setPen(QPen(FurDark, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(57, 64.5), QPointF(58, 69));
    p.drawLine(QPointF(62, 64), QPointF(62, 69.5));
    p.drawLine(QPointF(67, 64.5), QPointF(66, 69));
    p.setPen(Qt::NoPen);
    p.setBrush(Cream);
    // The cream muzzle is drawn over the lower part of the face.
    p.drawEllipse(QPointF(61, 88), 10, 6.5);
    p.setBrush(QColor(246, 140, 150, 110));
    p.drawEllipse(QPointF(47, 86), 4, 2.6);
    p.drawEllipse(QPointF(75, 86), 4, 2.6);

    // Closed eyes, nose and a small contented mouth.
    const QColor line(92, 48, 24);
    p.setPen(QPen(line, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree; 200° to 340° is the lower edge of the box, a downward
    // curve for a closed eye.
    p.drawArc(QRectF(47, 76, 9, 6), 200 * 16, 140 * 16);
    p.drawArc(QRectF(66, 76, 9, 6), 200 * 16, 140 * 16);
    p.setPen(QPen(line, 0.9));
    p.setBrush(QColor(232, 110, 130));
    p.drawPath(Triangle({58.8, 84.2}, {63.2, 84.2}, {61, 86.8}));
    p.setPen(QPen(line, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two small lower arcs side by side under the nose make the mouth.
    p.drawArc(QRectF(57.5, 85.5, 3.5, 3.2), 200 * 16, 160 * 16);
    p.drawArc(QRectF(61, 85.5, 3.5, 3.2), 180 * 16, 160 * 16);
    p.setPen(QPen(QColor(255, 255, 255, 200), 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(52, 87), QPointF(37, 85));
    p.drawLine(QPointF(52, 89), QPointF(37, 90));
    p.drawLine(QPointF(70, 87), QPointF(85, 85));
    p.drawLine(QPointF(70, 89), QPointF(85, 90));
}

void DrawZ(QPainter& p, const QPointF& c, double size, double tilt)
{
    // The Z is built round the origin, so the rotation turns it about its own centre.
    const double h = size / 2;
    QPainterPath z;
    z.moveTo(-h, -h);
    z.lineTo(h, -h);
    z.lineTo(-h, h);
    z.lineTo(h, h);
    p.save();
    p.translate(c);
    p.rotate(tilt);
    p.setBrush(Qt::NoBrush);
    // The dark stroke is 2.2 wider, so the white one drawn over it keeps a 1.1 border on each
    // side.
    p.setPen(QPen(QColor(52, 78, 150, 190), size * 0.26 + 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(z);
    p.setPen(QPen(QColor(255, 255, 255), size * 0.26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(z);
    p.restore();
}

} // namespace

void MakeSleeper(const QDir& out)
{
    const int frameHeight = 133;
    // Four frames stacked vertically in one 200 x 532 strip.
    QImage img(200, frameHeight * 4, QImage::Format_RGB32);
    img.fill(Sky);
    const struct {
        QPointF At;
        double Size;
        double Tilt;
    } zs[] = {{{90, 52}, 8, -10}, {{110, 34}, 12, -4}, {{136, 16}, 17, -12}};
    // Frame k shows the first k of the three Zs: none in frame 0, all three in frame 3.
    for (int frame = 0; frame < 4; ++frame) {
        // A fresh painter per frame starts with no translation or clip, and it ends with its
        // iteration, before the image is saved.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(0, frame * frameHeight);
        // The clip keeps each frame's drawing inside its own band.
        p.setClipRect(QRectF(0, 0, 200, frameHeight));
        DrawSky(p);
        DrawCushion(p);
        DrawCat(p);
        for (int i = 0; i < frame; ++i) {
            DrawZ(p, zs[i].At, zs[i].Size, zs[i].Tilt);
        }
    }
    SaveBmp24(img, out.filePath("SLEEPER.bmp"));
}

} // namespace gen
