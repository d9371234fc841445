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

void DrawArrow(QPainter& painter, QPointF from, QPointF to)
{
    const QLineF line(from, to);
    const double head = 12.0;
    QLineF shaft = line;
    shaft.setLength(std::max(0.0, line.length() - head));
    painter.setPen(QPen(HintColor, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(shaft);
    QLineF back(to, from);
    back.setLength(head);
    QLineF side1 = back;
    side1.setAngle(back.angle() + 28);
    QLineF side2 = back;
    side2.setAngle(back.angle() - 28);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(side1.p2());
    tip.lineTo(side2.p2());
    tip.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(HintColor);
    painter.drawPath(tip);
    painter.setBrush(Qt::NoBrush);
}

} // namespace

// Drawn over the board on the back buffer, so that a repaint keeps them; the
// next full redraw takes them away.
void TAssist::DrawOverlays()
{
    QPainter painter(&form.backImage->Canvas().Image());
    painter.setRenderHint(QPainter::Antialiasing);
    if (keyboard.Shown()) {
        painter.setPen(QPen(CursorColor, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(keyboard.Outline()).adjusted(1.5, 1.5, -1.5, -1.5));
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
    painter.setPen(QPen(HintColor, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5));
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
    const QString text = count == 1 ? QString("1 move to go") : QString("%1 moves to go").arg(count);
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
