/*
 * Applies the sliding rules to a map and its pieces. CanApply checks a move against the piece, the
 * map's MoveRange and the one landing cell through which the 2 x 2 block may leave; ApplyMove
 * commits a move through ShiftBlock and TakeBackMove undoes one. TPosition bundles map, pieces and
 * exit, builds from puzzle lines or from a checked map, and refuses moves once won while still
 * letting one be taken back.
 */
#include "model/Position.h"

#include "model/Geometry.h"
#include "model/Release.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

bool OnBoard(std::int64_t column, std::int64_t row)
{
    // 64-bit arguments let callers add offsets without overflow; the board is map columns 4..7,
    // rows 4..8.
    return column >= BoardLeft && column < BoardRight && row >= BoardTop && row < BoardBottom;
}

bool ValidDirection(char direction)
{
    return direction == 'L' || direction == 'R' || direction == 'U' || direction == 'D';
}

bool ValidSize(const TPiece& piece)
{
    return piece.CellsWide >= 1 && piece.CellsWide <= 2 && piece.CellsHigh >= 1 && piece.CellsHigh <= 2;
}

// The cell a move takes the piece's top-left corner to.
TCell Destination(const TPiece& piece, const TMove& move)
{
    return {Wrap32(std::int64_t{piece.Col} + std::int64_t{StepColumn(move.Direction)} * move.Distance),
            Wrap32(std::int64_t{piece.Row} + std::int64_t{StepRow(move.Direction)} * move.Distance)};
}

} // namespace

bool OffBoard(const TPiece& piece)
{
    // The board is a rectangle, so a block is wholly on it when its top-left and bottom-right
    // cells are.
    return !OnBoard(piece.Col, piece.Row) ||
           !OnBoard(std::int64_t{piece.Col} + piece.CellsWide - 1, std::int64_t{piece.Row} + piece.CellsHigh - 1);
}

bool CanApply(const TMap& map, const TPiece& piece, const TMove& move, std::int32_t exitFirst)
{
    // The map must hold the letter where the piece says it stands, and a piece already off the
    // board cannot move on.
    if (move.Letter != piece.Letter() || !ValidDirection(move.Direction) || move.Distance < 1 || !ValidSize(piece) ||
        OffBoard(piece) || map.Cell(piece.Col, piece.Row) != piece.Letter()) {
        return false;
    }
    // MoveRange locates the block on the map by letter and caps the slide at four cells or fewer.
    if (move.Distance > map.MoveRange(piece.Letter(), move.Direction, piece.CellsWide, piece.CellsHigh)) {
        return false;
    }
    TPiece moved = piece;
    const TCell to = Destination(piece, move);
    moved.Col = to.Column;
    moved.Row = to.Row;
    // Only the 2 x 2 block ever leaves the board, even where a map has free
    // cells outside it.
    return !OffBoard(moved) || (piece.IsSquare() && to == LandingCell(move.Direction, exitFirst));
}

bool ApplyMove(TMap& map, TPiece& piece, const TMove& move, std::int32_t exitFirst)
{
    if (!CanApply(map, piece, move, exitFirst)) {
        return false;
    }
    map.ShiftBlock(piece.Letter(), piece.Col, piece.Row, move.Direction, move.Distance, piece.CellsWide,
                   piece.CellsHigh);
    const TCell to = Destination(piece, move);
    piece.Col = to.Column;
    piece.Row = to.Row;
    return true;
}

bool TakeBackMove(TMap& map, TPiece& piece, const TMove& move)
{
    if (move.Letter != piece.Letter() || !ValidDirection(move.Direction) || move.Distance < 1 || !ValidSize(piece) ||
        move.Distance > 4 || map.Cell(piece.Col, piece.Row) != piece.Letter()) {
        return false;
    }
    const TMove back = Reverse(move);
    const TCell to = Destination(piece, back);
    // The cells it returns to are free, or its own; a block that left the
    // board comes back only onto the board.
    for (std::int32_t dc = 0; dc < piece.CellsWide; ++dc) {
        for (std::int32_t dr = 0; dr < piece.CellsHigh; ++dr) {
            const std::int32_t c = to.Column + dc;
            const std::int32_t r = to.Row + dr;
            const char there = map.Cell(c, r);
            // Its own letter marks where old and new rectangles overlap: taking back a 1 x 2
            // block's slide down by one reenters its present top cell.
            if (!OnBoard(c, r) || (there != 'S' && there != piece.Letter())) {
                return false;
            }
        }
    }
    map.ShiftBlock(piece.Letter(), piece.Col, piece.Row, back.Direction, back.Distance, piece.CellsWide,
                   piece.CellsHigh);
    piece.Col = to.Column;
    piece.Row = to.Row;
    return true;
}

TPosition TPosition::FromLines(const std::vector<std::string>& lines)
{
    TPosition position;
    TPuzzleLayout layout;
    // The map starts all wall; EConvertError from ReadPuzzle passes to the caller, and the grade
    // and the exit's last cell are dropped.
    position.map.Clear();
    ReadPuzzle(lines, layout, position.map);
    position.pieces = std::move(layout.Pieces);
    position.exitSide = layout.ExitSide;
    position.exitFirst = layout.ExitFirst;
    return position;
}

std::optional<TPosition> TPosition::FromMap(const TMap& source)
{
    TPosition position;
    position.map = source;
    // The rectangle and the cell count of each letter.
    struct TSpan {
        std::int32_t Left = TMap::Columns;
        std::int32_t Top = TMap::Rows;
        std::int32_t Right = -1;
        std::int32_t Bottom = -1;
        std::int32_t Count = 0;
    };
    std::array<TSpan, 10> spans{};
    // Starts past every strip cell so the first one found lowers it.
    std::int32_t stripFirst = std::max(TMap::Columns, TMap::Rows);
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            const char cell = source.Cell(c, r);
            const bool letter = cell >= 'A' && cell <= 'J';
            if (letter) {
                TSpan& span = spans[static_cast<std::size_t>(cell - 'A')];
                span.Left = std::min(span.Left, c);
                span.Top = std::min(span.Top, r);
                span.Right = std::max(span.Right, c);
                span.Bottom = std::max(span.Bottom, r);
                ++span.Count;
            }
            if (OnBoard(c, r)) {
                // On the board only free cells and block letters: a landing
                // or wall symbol there is no position the rules can play.
                if (!letter && cell != 'S') {
                    return std::nullopt;
                }
                continue;
            }
            if (cell == 'X') {
                continue;
            }
            if (cell == 'S') {
                return std::nullopt; // free cells are board cells
            }
            // The strip: landing cells, or the 2 x 2 block standing on them.
            const bool besideColumns = c >= BoardLeft && c < BoardRight;
            const bool besideRows = r >= BoardTop && r < BoardBottom;
            // Cells above or below the board's columns face 'U' or 'D', cells beside its rows 'L'
            // or 'R'; corner cells face no side and are refused, and all strip cells must face one
            // side.
            const char side = besideColumns ? (r < BoardTop ? 'U' : 'D') : besideRows ? (c < BoardLeft ? 'L' : 'R') : 0;
            if (side == 0 || (position.exitSide != 0 && side != position.exitSide)) {
                return std::nullopt;
            }
            position.exitSide = side;
            // Letters off the board count here too, being the 2 x 2 block on the strip; a 'D'
            // strip at map columns 5..6 gives exitFirst 1, as in "Z D 1 2".
            stripFirst = std::min(stripFirst, (besideColumns ? c : r) - 4);
        }
    }
    if (position.exitSide == 0) {
        return std::nullopt;
    }
    position.exitFirst = stripFirst;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const TSpan& span = spans[i];
        if (span.Count == 0) {
            continue;
        }
        TPiece piece(static_cast<char>('A' + i), span.Right - span.Left + 1, span.Bottom - span.Top + 1, span.Left,
                     span.Top);
        // A letter's cells must fill its bounding box: cells at (4,4) and (5,5) make a 2 x 2 box
        // of two cells and are refused.
        if (!ValidSize(piece) || span.Count != piece.CellsWide * piece.CellsHigh) {
            return std::nullopt;
        }
        // Pieces come out in letter order, not puzzle-line order.
        position.pieces.push_back(piece);
    }
    return position;
}

const TPiece* TPosition::Find(char letter) const
{
    const auto it = std::find_if(pieces.begin(), pieces.end(), [letter](const TPiece& p) { return p.Letter() == letter; });
    return it == pieces.end() ? nullptr : &*it;
}

TPiece* TPosition::FindPiece(char letter)
{
    // The const_cast only removes the const this call added; the pointer stays valid while the
    // pieces list is unchanged.
    return const_cast<TPiece*>(std::as_const(*this).Find(letter));
}

bool TPosition::Won() const
{
    return std::any_of(pieces.begin(), pieces.end(), [](const TPiece& p) { return p.IsSquare() && OffBoard(p); });
}

bool TPosition::CanApply(const TMove& move) const
{
    const TPiece* piece = Find(move.Letter);
    // Once a 2 x 2 block is off the board no further move is allowed.
    return piece != nullptr && !Won() && ::CanApply(map, *piece, move, exitFirst);
}

bool TPosition::Apply(const TMove& move)
{
    TPiece* piece = FindPiece(move.Letter);
    return piece != nullptr && !Won() && ApplyMove(map, *piece, move, exitFirst);
}

bool TPosition::TakeBack(const TMove& move)
{
    TPiece* piece = FindPiece(move.Letter);
    // Not barred by Won, so the winning slide can be taken back.
    return piece != nullptr && TakeBackMove(map, *piece, move);
}

std::vector<TMove> MovesShortOfTheWin(const TPosition& position)
{
    std::vector<TMove> moves;
    for (const TPiece& piece : position.Pieces()) {
        for (const char direction : {'L', 'R', 'U', 'D'}) {
            // Four covers the longest slide MoveRange allows; each try runs on a copy, and a won
            // position yields no moves because Apply refuses them.
            for (std::int32_t distance = 1; distance <= 4; ++distance) {
                TPosition next = position;
                if (next.Apply({piece.Letter(), direction, distance}) && !next.Won()) {
                    moves.push_back({piece.Letter(), direction, distance});
                }
            }
        }
    }
    return moves;
}
