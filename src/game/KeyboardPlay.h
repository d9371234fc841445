#pragma once
// Playing with the keys: a cell cursor that the arrow keys move over the
// board, and a block picked up, slid and put down through the board's own
// press, move and release handlers, so that it obeys the same rules and
// counts the same as a drag.

#include <QRect>
#include <cstdint>

class TForm1;

class TKeyboardPlay {
public:
    explicit TKeyboardPlay(TForm1& window) : form(window) {}

    // dx, dy: one of (-1, 0), (1, 0), (0, -1), (0, 1). The first arrow only
    // brings the cursor into view. True when something on the board changed.
    bool Arrow(std::int32_t dx, std::int32_t dy);
    // Space or Enter: picks up the block under the cursor, or puts the one
    // carried down. True when something on the board changed.
    bool PickUpOrPutDown();
    // Escape: the carried block goes back to its cell; without one the
    // cursor goes out of view.
    bool PutBackOrHide();
    // The mouse took over, or a new game began: no block stays carried and
    // the cursor goes out of view.
    void Stop();

    bool Shown() const { return shown; }
    bool Carrying() const;
    // Board cell of the cursor, 0..3 and 0..4.
    std::int32_t Column() const { return column; }
    std::int32_t Row() const { return row; }
    // The outline to draw, in PaintBox1 pixels: the carried block, or the
    // cursor's cell.
    QRect Outline() const;

private:
    void FollowPointer();

    TForm1& form;
    bool shown = false;
    bool carrying = false;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
    // 'H' or 'V' once an arrow has moved the carried block; 0 before.
    char axis = 0;
};
