/*
 * Turns the cell a block is let go on into a resting cell, a move and a win flag. ReleaseAt picks
 * the side the 2 x 2 block left by, LandingCell gives the cell it snaps to on that side, and
 * MoveTo turns the chosen cell into a lettered move. The slide tables call the same LandingCell
 * and MoveTo, so the solver and a release agree on the winning slide.
 */
#include "model/Release.h"

#include "model/Geometry.h"

TCell LandingCell(char side, std::int32_t exitFirst)
{
    // The landing cell keeps the opening's offset along the edge; the other coordinate is fixed
    // for each side.
    const std::int32_t along = Wrap32(std::int64_t{exitFirst} + BoardLeft);
    switch (side) {
    case 'L':
        return {1, along};
    case 'R':
        return {9, along};
    case 'U':
        return {along, 1};
    case 'D':
        return {along, 10};
    // An unknown side gives the default cell, column 0 and row 0.
    default:
        return {};
    }
}

TMove MoveTo(const TPiece& piece, const TCell& target)
{
    const std::int64_t dc = std::int64_t{target.Column} - piece.Col;
    const std::int64_t dr = std::int64_t{target.Row} - piece.Row;
    // Example: a piece at column 3, row 4 with target column 5, row 4 gives R 2. A target that
    // differs in both column and row yields only the horizontal part, which ReleaseAt then
    // refuses.
    if (dc != 0) {
        return {piece.Letter(), dc > 0 ? 'R' : 'L', Wrap32(dc > 0 ? dc : -dc)};
    }
    if (dr != 0) {
        return {piece.Letter(), dr > 0 ? 'D' : 'U', Wrap32(dr > 0 ? dr : -dr)};
    }
    // The same cell gives Distance 0 with direction '?', the release that moves nothing.
    return {piece.Letter(), '?', 0};
}

TRelease ReleaseAt(const TPiece& piece, const TCell& at, std::int32_t exitFirst)
{
    TRelease release;
    char side = 0;
    // Only the 2 x 2 block can win; any other piece rests on the cell it was brought to, even off
    // the board.
    if (piece.IsSquare()) {
        if (at.Column < BoardLeft) {
            side = 'L';
        } else if (std::int64_t{at.Column} + 2 > BoardRight) {
            side = 'R';
        } else if (at.Row < BoardTop) {
            side = 'U';
        } else if (std::int64_t{at.Row} + 2 > BoardBottom) {
            side = 'D';
        }
    }
    if (side != 0) {
        release.Target = LandingCell(side, exitFirst);
        release.Won = true;
    } else {
        release.Target = at;
    }
    release.Move = MoveTo(piece, release.Target);
    if (release.Target.Column != piece.Col && release.Target.Row != piece.Row) {
        // No slide goes there; the ranges never allow it, but a drag whose
        // ranges went stale might. The block goes back to its cell.
        release = {{piece.Col, piece.Row}, {piece.Letter(), '?', 0}, false};
    }
    return release;
}
