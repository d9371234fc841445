#include "model/Release.h"

#include "model/Geometry.h"

TCell LandingCell(char side, std::int32_t exitFirst)
{
    const std::int32_t along = Wrap32(std::int64_t{exitFirst} + 4);
    switch (side) {
    case 'L':
        return {1, along};
    case 'R':
        return {9, along};
    case 'U':
        return {along, 1};
    case 'D':
        return {along, 10};
    default:
        return {};
    }
}

TMove MoveTo(const TPiece& piece, const TCell& target)
{
    const std::int64_t dc = std::int64_t{target.Column} - piece.Col;
    const std::int64_t dr = std::int64_t{target.Row} - piece.Row;
    if (dc != 0) {
        return {piece.Letter(), dc > 0 ? 'R' : 'L', Wrap32(dc > 0 ? dc : -dc)};
    }
    if (dr != 0) {
        return {piece.Letter(), dr > 0 ? 'D' : 'U', Wrap32(dr > 0 ? dr : -dr)};
    }
    return {piece.Letter(), '?', 0};
}

TRelease ReleaseBlock(const TPiece& piece, std::int32_t left, std::int32_t top, const TBoardOrigin& origin,
                      std::int32_t exitFirst)
{
    TRelease release;
    char side = 0;
    if (piece.IsSquare()) {
        // One pixel past an edge is enough; only the map's ranges decide
        // whether the block could get there.
        const std::int64_t boardRight = std::int64_t{origin.ShiftX} + std::int64_t{4} * CellSize;
        const std::int64_t boardBottom = std::int64_t{origin.ShiftY} + std::int64_t{5} * CellSize;
        if (left < origin.ShiftX) {
            side = 'L';
        } else if (left > boardRight - std::int64_t{2} * CellSize) {
            side = 'R';
        } else if (top < origin.ShiftY) {
            side = 'U';
        } else if (top > boardBottom - std::int64_t{2} * CellSize) {
            side = 'D';
        }
    }
    if (side != 0) {
        release.Target = LandingCell(side, exitFirst);
        release.Won = true;
    } else {
        // Half a cell rounds toward the larger index; the division truncates
        // toward zero.
        const std::int64_t half = CellSize / 2;
        release.Target.Column = Wrap32((std::int64_t{left} - origin.ShiftX + half) / CellSize + 4);
        release.Target.Row = Wrap32((std::int64_t{top} - origin.ShiftY + half) / CellSize + 4);
    }
    release.Move = MoveTo(piece, release.Target);
    if (release.Target.Column != piece.Col && release.Target.Row != piece.Row) {
        // No slide goes there; the ranges never allow it, but a drag whose
        // ranges went stale might. The block goes back to its cell.
        release = {{piece.Col, piece.Row}, {piece.Letter(), '?', 0}, false};
    }
    return release;
}
