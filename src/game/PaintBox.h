#pragma once
// The board control: shows its own surface, which the main window fills by
// copying the back buffer, and hands its mouse events to the main window.

#include "game/BoardAccessible.h"
#include "platform/Canvas.h"

#include <QWidget>
#include <functional>
#include <vector>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(std::int32_t width, std::int32_t height, QWidget* parent);
    ~TPaintBox() override;
    TPaintBox(const TPaintBox&) = delete;
    TPaintBox& operator=(const TPaintBox&) = delete;

    // What the player sees of the board; copies from the back buffer land here.
    TCanvas& Canvas() { return surface.Canvas(); }
    const QImage& Surface() const { return surface.Image(); }

    std::function<void(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseDown;
    std::function<void(Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y)> OnMouseUp;

    // What a screen reader is told the board holds; a reader that follows
    // the board hears of every item whose name, place or state changed.
    const std::vector<TBoardItem>& Items() const { return items; }
    void SetItems(std::vector<TBoardItem> now);
    // Told to a reader as the board's description: what just happened.
    void Announce(const QString& text);
    const QString& Announcement() const { return announcement; }
    // The accessibility id of child index, made with make at the first ask.
    QAccessible::Id ChildId(int index, const std::function<QAccessibleInterface*()>& make);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBitmap surface;
    std::vector<TBoardItem> items;
    QString announcement;
    std::vector<QAccessible::Id> childIds;
};
