/*
 * Keeps the keyboard cursor and the carried block apart from the game. While nothing is carried,
 * the arrows move the cursor over the cells. A carried block slides along one axis within ranges
 * read from the map at pick-up, and it is only shown at its new cell through ShowCarried. Only the
 * put-down hands a move to the game, through ReleaseAt. A put-back, a refused or zero-distance
 * move, or Stop draws the block on its own cell again.
 */
#include "game/KeyboardPlay.h"

#include "game/main.h"
#include "model/Geometry.h"

#include <algorithm>

bool TKeyboardPlay::Arrow(std::int32_t dx, std::int32_t dy)
{
    // The first arrow after hiding only reveals the cursor at its last cell; it does not move it.
    if (!shown) {
        shown = true;
        return true;
    }
    if (!Carrying()) {
        // Clamped to the board, so at an edge the cursor stays where it is.
        column = std::clamp(column + dx, 0, BoardColumns - 1);
        row = std::clamp(row + dy, 0, BoardRows - 1);
        return true;
    }
    // The first slide fixes the axis, and an arrow across it is refused until the block is put
    // down or back: after a slide right, up returns false.
    const char wanted = dx != 0 ? 'H' : 'V';
    if (axis != 0 && axis != wanted) {
        return false;
    }
    // A blocked arrow fixes no axis.
    const std::int32_t columns = std::clamp(slidColumns + dx, -rangeL, rangeR);
    const std::int32_t rows = std::clamp(slidRows + dy, -rangeU, rangeD);
    // With rangeR 2, slidColumns already 2 and dx 1, the clamp gives 2 again, so nothing moves and
    // false is returned.
    if (columns == slidColumns && rows == slidRows) {
        return false;
    }
    slidColumns = columns;
    slidRows = rows;
    axis = wanted;
    const TCell to = CarriedTo();
    form.ShowCarried(carried, to.Column, to.Row);
    return true;
}

bool TKeyboardPlay::PickUpOrPutDown()
{
    if (!shown || form.solved()) {
        return false;
    }
    const TGame& game = form.Game();
    if (Carrying()) {
        const TPiece* piece = game.Position().Find(carried);
        const TCell to = CarriedTo();
        const TRelease release = ReleaseAt(*piece, to, game.Position().ExitFirst());
        // The cursor goes along with the block, and stays on the board when
        // the 2 x 2 block leaves it.
        column = std::clamp(column + slidColumns, 0, BoardColumns - 1);
        row = std::clamp(row + slidRows, 0, BoardRows - 1);
        carried = 0;
        // A zero or negative distance, or a move the game refuses, leaves the game as it was, so
        // the block is drawn back on its own cell.
        if (release.Move.Distance <= 0 || !form.Game().Apply(release.Move)) {
            form.ShowCarried(piece->Letter(), piece->Col, piece->Row);
        }
        return true;
    }
    // The mouse is holding a block: the keys leave it alone.
    if (form.Dragging()) {
        return false;
    }
    const std::int32_t c = BoardLeft + column;
    const std::int32_t r = BoardTop + row;
    const auto& pieces = game.Position().Pieces();
    // Finds the piece whose rectangle of map cells covers the cursor's cell, taken from the board
    // origin BoardLeft, BoardTop.
    const auto under = std::find_if(pieces.begin(), pieces.end(), [c, r](const TPiece& p) {
        return p.Col <= c && c < p.Col + p.CellsWide && p.Row <= r && r < p.Row + p.CellsHigh;
    });
    if (under == pieces.end()) {
        return false;
    }
    const TMap& map = game.Position().Map();
    carried = under->Letter();
    // The ranges are read once here; each later slide is checked against them only, not against
    // the map again.
    rangeL = map.MoveRange(carried, 'L', under->CellsWide, under->CellsHigh);
    rangeR = map.MoveRange(carried, 'R', under->CellsWide, under->CellsHigh);
    rangeU = map.MoveRange(carried, 'U', under->CellsWide, under->CellsHigh);
    rangeD = map.MoveRange(carried, 'D', under->CellsWide, under->CellsHigh);
    slidColumns = 0;
    slidRows = 0;
    axis = 0;
    return true;
}

bool TKeyboardPlay::PutBackOrHide()
{
    if (Carrying()) {
        PutBack();
        return true;
    }
    // True only when the cursor was visible, so a second Escape reports no change.
    const bool wasShown = shown;
    shown = false;
    return wasShown;
}

void TKeyboardPlay::Stop()
{
    if (Carrying()) {
        PutBack();
    }
    shown = false;
}

void TKeyboardPlay::PutBack()
{
    const char letter = carried;
    carried = 0;
    // If no piece has the letter any more, the block is only forgotten, not redrawn.
    if (const TPiece* piece = form.Game().Position().Find(letter)) {
        form.ShowCarried(letter, piece->Col, piece->Row);
    }
}

TCell TKeyboardPlay::CarriedTo() const
{
    const TPiece* piece = form.Game().Position().Find(carried);
    if (piece == nullptr) {
        // An empty cell when no piece has the letter, as when nothing is carried.
        return {};
    }
    return {piece->Col + slidColumns, piece->Row + slidRows};
}

QRect TKeyboardPlay::Outline() const
{
    if (Carrying()) {
        if (const TBlock* block = form.BlockOf(carried)) {
            return QRect(block->Left, block->Top, block->Right - block->Left, block->Bottom - block->Top);
        }
    }
    // The cursor's cell in pixels: column 2 starts 2 * CellSize right of shiftX, and row 1 starts
    // one CellSize below shiftY.
    return QRect(form.shiftX() + CellSize * column, form.shiftY() + CellSize * row, CellSize, CellSize);
}
