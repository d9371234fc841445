#include "game/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

std::int32_t Whole(qreal v)
{
    return static_cast<std::int32_t>(std::floor(v));
}

} // namespace

TPaintBox::TPaintBox(std::int32_t width, std::int32_t height, QWidget* parent)
    : QWidget(parent), surface(width, height)
{
    resize(width, height);
    // The surface covers every pixel, so nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The board owns the keyboard: a click or Tab gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
    surface.Canvas().Brush = TBrush{TBrushStyle::Solid, qRgb(192, 220, 192)};
    surface.Canvas().FillRect(0, 0, width, height);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(event->rect(), surface.Image(), event->rect());
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        OnMouseDown(event->button(), event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        OnMouseMove(event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        OnMouseUp(event->button(), event->buttons(), Whole(event->position().x()), Whole(event->position().y()));
    }
}
