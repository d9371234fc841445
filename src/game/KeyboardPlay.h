#pragma once
// Playing with the keys: a cursor that the arrow keys move over the board's
// cells, and a block picked up, slid cell by cell within the ranges the map
// gave it at the pick-up, and put down as one move handed to the game, by
// the same release rule as a drag.

#include "model/Release.h"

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
    // The mouse took over: no block stays carried and the cursor goes out of
    // view.
    void Stop();
    // The game changed under a carried block (a new game, a move taken back):
    // it is no longer carried; the cursor stays. The board is drawn anew by
    // whoever changed it.
    void Drop() { carried = 0; }

    bool Shown() const { return shown; }
    bool Carrying() const { return carried != 0; }
    // The carried block's letter, 0 for none.
    char CarriedLetter() const { return carried; }
    // Board cell of the cursor, 0..3 and 0..4.
    std::int32_t Column() const { return column; }
    std::int32_t Row() const { return row; }
    // The outline to draw, in PaintBox1 pixels: the carried block, or the
    // cursor's cell.
    QRect Outline() const;

private:
    // The map cell the carried block has been slid to.
    TCell CarriedTo() const;
    void PutBack();

    TForm1& form;
    bool shown = false;
    std::int32_t column = 0;
    std::int32_t row = 0;
    // The carried block's letter, 0 for none, and how far it has been slid.
    char carried = 0;
    std::int32_t slidColumns = 0;
    std::int32_t slidRows = 0;
    // How far the map let it slide each way when it was picked up.
    std::int32_t rangeL = 0;
    std::int32_t rangeR = 0;
    std::int32_t rangeU = 0;
    std::int32_t rangeD = 0;
    // 'H' or 'V' once an arrow has moved the carried block; 0 before.
    char axis = 0;
};
