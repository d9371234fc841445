#pragma once
// A position of play: the map the rules read and where each block stands.
// Moves are applied and taken back through here, so map and blocks stay in
// step; the window does the same with its own blocks through ApplyMove and
// TakeBackMove.

#include "model/Loader.h"
#include "model/Map.h"
#include "model/Move.h"
#include "model/Piece.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether the map allows the move for the piece: the piece stands where the
// map has it, on the board; the direction is one of the four; the distance is
// from 1 to the map's range; and only the 2 x 2 block leaves the board, by a
// slide that ends on its landing cell, as a release would put it there.
bool CanApply(const TMap& map, const TPiece& piece, const TMove& move, std::int32_t exitFirst);

// Applies a move that CanApply allows to the map and the piece's cell;
// returns false and changes nothing otherwise.
bool ApplyMove(TMap& map, TPiece& piece, const TMove& move, std::int32_t exitFirst);

// Takes back the piece's latest move (the winning one too); returns false and
// changes nothing when the move is not one the piece can have just made.
bool TakeBackMove(TMap& map, TPiece& piece, const TMove& move);

// True when some cell of the piece lies off the board.
bool OffBoard(const TPiece& piece);

class TPosition {
public:
    TPosition() = default;

    // The start of a puzzle; EConvertError on a field that is not a number.
    static TPosition FromLines(const std::vector<std::string>& lines);
    // A position read off a map: each letter is a block covering the
    // rectangle of its cells, the exit is where the strip lies. Nothing when
    // a letter's cells are not a 1 or 2 by 1 or 2 rectangle, there is no
    // strip, or a symbol stands where it cannot (a free cell off the board).
    static std::optional<TPosition> FromMap(const TMap& source);

    const TMap& Map() const { return map; }
    const std::vector<TPiece>& Pieces() const { return pieces; }
    const TPiece* Find(char letter) const;
    char ExitSide() const { return exitSide; }
    std::int32_t ExitFirst() const { return exitFirst; }
    // The 2 x 2 block has left the board.
    bool Won() const;

    bool CanApply(const TMove& move) const;
    bool Apply(const TMove& move);
    bool TakeBack(const TMove& move);

private:
    TPiece* FindPiece(char letter);

    TMap map;
    std::vector<TPiece> pieces;
    char exitSide = 0;
    std::int32_t exitFirst = 0;
};

// Every move that applies to the position and does not finish the game: the
// steps a random walk through reachable positions may take.
std::vector<TMove> MovesShortOfTheWin(const TPosition& position);
