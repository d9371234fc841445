#pragma once
// The one rule that turns a released block into a move: the 2 x 2 block
// pushed past the board's edge lands on the landing cells and wins; any
// other release snaps to the nearest cell. The window's release, the solver
// and the records server's checks all go through here.

#include "model/Move.h"
#include "model/Piece.h"

#include <cstdint>

struct TCell {
    std::int32_t Column = 0;
    std::int32_t Row = 0;
    bool operator==(const TCell&) const = default;
};

struct TRelease {
    TCell Target;      // map cell the block comes to rest on
    TMove Move;        // Distance 0 when that is the cell it came from
    bool Won = false;  // the 2 x 2 block has left the board
};

// Where the board lies in pixels: the top-left pixel of board cell (0, 0).
struct TBoardOrigin {
    std::int32_t ShiftX = 0;
    std::int32_t ShiftY = 0;
};

// The release of a block whose pixel rectangle has its top-left corner at
// (left, top). exitFirst is the first exit index of the opening.
TRelease ReleaseBlock(const TPiece& piece, std::int32_t left, std::int32_t top, const TBoardOrigin& origin,
                      std::int32_t exitFirst);

// The map cell on which the 2 x 2 block comes to rest after leaving the board
// on the given side: the far end of the strip, aligned with the opening.
TCell LandingCell(char side, std::int32_t exitFirst);

// The move from the piece's cell to the target, the horizontal part first.
TMove MoveTo(const TPiece& piece, const TCell& target);
