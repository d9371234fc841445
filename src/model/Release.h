#pragma once
// The one rule that turns a released block into a move: the 2 x 2 block
// pushed past the board's edge lands on the landing cells and wins; any
// other block comes to rest on the cell it was brought to. The drag, the
// keys, the solver and the records server's checks all go through here.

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

// The release of a piece whose top-left corner was brought to the map cell
// at. The 2 x 2 block with a cell off the board has left it on that side
// (left and right before up and down). exitFirst is the first exit index of
// the opening.
TRelease ReleaseAt(const TPiece& piece, const TCell& at, std::int32_t exitFirst);

// The map cell on which the 2 x 2 block comes to rest after leaving the board
// on the given side: the far end of the strip, aligned with the opening.
TCell LandingCell(char side, std::int32_t exitFirst);

// The move from the piece's cell to the target, the horizontal part first.
TMove MoveTo(const TPiece& piece, const TCell& target);
