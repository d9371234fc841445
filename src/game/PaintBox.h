#pragma once
// The board control: shows its own surface, which the main window fills by
// copying the back buffer, and hands its mouse events to the main window.

#include "platform/Canvas.h"

#include <QWidget>
#include <functional>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(std::int32_t width, std::int32_t height, QWidget* parent);

    // What the player sees of the board; copies from the back buffer land here.
    TCanvas& Canvas() { return surface.Canvas(); }
    const QImage& Surface() const { return surface.Image(); }

    std::function<void(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseDown;
    std::function<void(Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBitmap surface;
};
