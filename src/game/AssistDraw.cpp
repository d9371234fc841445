#include "game/Assist.h"
#include "game/main.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor CursorColor(0xff, 0x80, 0x00);
const QColor HintColor(0xd0, 0x00, 0x00);

QRect BlockRect(const TBlock& block)
{
    return QRect(block.Left, block.Top, block.Right - block.Left, block.Bottom - block.Top);
}

// Red on a white edge, so that it shows over blocks of any colour.
void DrawArrow(QPainter& painter, QPointF from, QPointF to)
{
    const QLineF line(from, to);
    const double head = 14.0;
    QLineF shaft = line;
    shaft.setLength(std::max(0.0, line.length() - head + 2));
    QLineF back(to, from);
    back.setLength(head);
    QLineF side1 = back;
    side1.setAngle(back.angle() + 30);
    QLineF side2 = back;
    side2.setAngle(back.angle() - 30);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(side1.p2());
    tip.lineTo(side2.p2());
    tip.closeSubpath();

    painter.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(shaft);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tip);
    painter.setPen(QPen(HintColor, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(shaft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(HintColor);
    painter.drawPath(tip);
    painter.setBrush(Qt::NoBrush);
}

void DrawOutline(QPainter& painter, const QRect& rect, const QColor& color, int width = 3)
{
    const QRectF ring = QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
}

// The keyboard cursor: orange on white, edged in black, so that it shows on
// every block colour, yellow and orange ones too.
void DrawCursor(QPainter& painter, const QRect& rect)
{
    const QRectF ring = QRectF(rect).adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(QPen(Qt::black, 9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
    DrawOutline(painter, rect, CursorColor);
}

// A picked-up block stands above the board: a shadow falls beside it and
// its cursor is drawn heavier, so that even a 1 x 1 block, the size of the
// cursor, shows it is held.
void DrawLifted(QPainter& painter, const QRect& rect)
{
    constexpr int drop = 5;
    QPainterPath shadow;
    shadow.addRect(QRectF(rect.translated(drop, drop)));
    QPainterPath block;
    block.addRect(QRectF(rect));
    painter.fillPath(shadow.subtracted(block), QColor(0, 0, 0, 140));
    const QRectF ring = QRectF(rect).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setPen(QPen(Qt::black, 9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
    painter.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
    painter.setPen(QPen(CursorColor, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(ring);
}

} // namespace

// Drawn over the board on the back buffer, so that a repaint keeps them; the
// next full redraw takes them away.
void TAssist::DrawOverlays()
{
    QPainter painter(&form.backImage->Canvas().Image());
    painter.setRenderHint(QPainter::Antialiasing);
    // A won game takes no more moves, so it shows no cursor.
    if (keyboard.Shown() && !form.solved()) {
        if (keyboard.Carrying()) {
            DrawLifted(painter, keyboard.Outline());
        } else {
            DrawCursor(painter, keyboard.Outline());
        }
    }
    if (!hint) {
        return;
    }
    const TBlock* block = nullptr;
    for (const auto& each : form.board->Blocks) {
        if (each->Letter() == hint->move.Letter) {
            block = each.get();
        }
    }
    if (block == nullptr) {
        return;
    }
    const QRect rect = BlockRect(*block);
    DrawOutline(painter, rect, HintColor);
    const double length = CellSize * hint->move.Distance;
    QPointF step;
    switch (hint->move.Direction) {
    case 'L': step = {-length, 0}; break;
    case 'R': step = {length, 0}; break;
    case 'U': step = {0, -length}; break;
    default: step = {0, length}; break;
    }
    const QPointF centre = QRectF(rect).center();
    DrawArrow(painter, centre, centre + step);

    // Beside the board, on the side away from the landing area.
    const std::int32_t count = hint->movesToGo;
    const QString text = count == 1 ? tr("1 move to go") : tr("%1 moves to go").arg(count);
    QFont font = form.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const std::int32_t top = form.shiftY() + 80;
    const std::int32_t wallRight = form.shiftX() + 175;
    if (form.board->ExitSide() == 'R') {
        painter.drawText(QRect(4, top, form.shiftX() - 16, 40), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap,
                         text);
    } else {
        painter.drawText(QRect(wallRight, top, form.paintRect.Right - wallRight - 4, 40),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
}
