#include "game/BoardPixels.h"

TRelease ReleaseBlock(const TPiece& piece, std::int32_t left, std::int32_t top, const TBoardOrigin& origin,
                      std::int32_t exitFirst)
{
    // The division truncates toward zero.
    const std::int64_t half = CellSize / 2;
    TCell at{Wrap32((std::int64_t{left} - origin.ShiftX + half) / CellSize + BoardLeft),
             Wrap32((std::int64_t{top} - origin.ShiftY + half) / CellSize + BoardTop)};
    if (piece.IsSquare()) {
        // One pixel past an edge is enough, though it rounds back onto the
        // board: the square counts as standing on the cell beyond, and only
        // the map's ranges decide whether it could get there.
        const std::int64_t lastLeft = std::int64_t{origin.ShiftX} + std::int64_t{BoardColumns - 2} * CellSize;
        const std::int64_t lastTop = std::int64_t{origin.ShiftY} + std::int64_t{BoardRows - 2} * CellSize;
        if (left < origin.ShiftX) {
            at.Column = BoardLeft - 1;
        } else if (left > lastLeft) {
            at.Column = BoardRight - 1;
        } else if (top < origin.ShiftY) {
            at.Row = BoardTop - 1;
        } else if (top > lastTop) {
            at.Row = BoardBottom - 1;
        }
    }
    return ReleaseAt(piece, at, exitFirst);
}

std::string PictureName(std::int32_t wide, std::int32_t high, std::int32_t k)
{
    return "pic" + std::to_string(wide) + std::to_string(high) + "_" + std::to_string(k);
}
