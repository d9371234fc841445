#pragma once
// Turns presses, moves and releases on the board into a move: which block is
// grabbed, how far the map lets it slide, where it follows the pointer, and
// what its release means. It draws nothing and changes no map; the window
// applies the move and draws.

#include "game/Board.h"
#include "game/BoardPixels.h"
#include "model/Map.h"

#include <Qt>
#include <cstdint>

// What a release ended: the block that was dragged, now with the pixel
// rectangle of where it was let go, and the move that release makes.
struct TDragRelease {
    TBlock* Block = nullptr; // none when no drag ended
    TRelease Release;
};

class TDragController {
public:
    // The context carries the press point and the movable axes to the
    // blocks; the window owns it.
    explicit TDragController(TDragContext& context) : dragContext(context) {}

    // A second button pressed while the block is held: it would grab again
    // from the block's unsnapped position with the ranges of its old cell.
    bool IgnoresPress(Qt::MouseButton button, Qt::MouseButtons held) const
    {
        return dragging && button != dragButton && held.testFlag(dragButton);
    }
    // Grabs the first block under the point, edges included, and asks the
    // map how far it may slide each way. A drag still in progress must have
    // been ended (Cancel) first.
    void Press(Qt::MouseButton button, std::int32_t x, std::int32_t y, TBoard& board, const TMap& map);
    // Lets the grabbed block follow the pointer within its ranges; returns
    // the block when it moved, to be redrawn.
    TBlock* Move(Qt::MouseButtons held, std::int32_t x, std::int32_t y);
    // The release of the button that grabbed the block ends the drag.
    TDragRelease Release(Qt::MouseButton button, const TBoard& board);
    // Ends a drag whose release will not come; returns the block, put back
    // on its cell, to be redrawn, or none when no drag was in progress.
    TBlock* Cancel();
    // A new game: nothing is grabbed.
    void Reset();

    bool Dragging() const { return dragging; }
    // Keeps naming the last grabbed block after its release.
    TBlock* GrabbedBlock() const { return grabbedBlock; }
    std::int32_t DragX() const { return dragX; }
    std::int32_t DragY() const { return dragY; }
    std::int32_t RangeL() const { return rangeL; }
    std::int32_t RangeR() const { return rangeR; }
    std::int32_t RangeU() const { return rangeU; }
    std::int32_t RangeD() const { return rangeD; }

private:
    TDragContext& dragContext;
    TBlock* grabbedBlock = nullptr;
    std::int32_t dragX = 0;
    std::int32_t dragY = 0;
    std::int32_t rangeL = 0;
    std::int32_t rangeR = 0;
    std::int32_t rangeU = 0;
    std::int32_t rangeD = 0;
    bool dragging = false;
    Qt::MouseButton dragButton = Qt::NoButton;
};
