/*
 * Links the board's blocks to the solver's moves. BlockCells records each block's cell in board
 * order, MoveBetween compares such a record with the board to recover the one move made, Lands
 * tells whether a move takes the square out, and the last two wrap the solver.
 */
#include "game/GameMoves.h"

#include "model/Position.h"
#include "model/Solver.h"

std::vector<TCell> BlockCells(const TBoard& board)
{
    std::vector<TCell> cells;
    cells.reserve(board.Blocks.size());
    for (const auto& block : board.Blocks) {
        cells.push_back({block->Col, block->Row});
    }
    return cells;
}

std::optional<TMove> MoveBetween(const TBoard& board, const std::vector<TCell>& before)
{
    // A record taken from another board, or before blocks changed, gives no move.
    if (before.size() != board.Blocks.size()) {
        return std::nullopt;
    }
    std::optional<TMove> move;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TBlock& block = *board.Blocks[i];
        const std::int32_t dc = block.Col - before[i].Column;
        const std::int32_t dr = block.Row - before[i].Row;
        if (dc == 0 && dr == 0) {
            continue;
        }
        // No move when two blocks moved or one moved on both axes. Example: block B from column 1
        // to 3 alone gives B, 'R', 2; when nothing moved, the result is empty.
        if (move || (dc != 0 && dr != 0)) {
            return std::nullopt;
        }
        if (dc != 0) {
            move = TMove{block.Letter(), dc > 0 ? 'R' : 'L', dc > 0 ? dc : -dc};
        } else {
            move = TMove{block.Letter(), dr > 0 ? 'D' : 'U', dr > 0 ? dr : -dr};
        }
    }
    return move;
}

bool Lands(const TPiece& piece, const TMove& move)
{
    TPiece after = piece;
    after.Col += StepColumn(move.Direction) * move.Distance;
    after.Row += StepRow(move.Direction) * move.Distance;
    // Only a square piece counts, and only when the move leaves it off the board.
    return piece.IsSquare() && OffBoard(after);
}

std::vector<TMove> SolveFrom(const TMap& map)
{
    // A map with no solution gives an empty list.
    return Solve(map).value_or(std::vector<TMove>{});
}

std::int32_t FewestMoves(const TPuzzles& puzzles, std::int32_t number)
{
    return static_cast<std::int32_t>(SolvePuzzle(puzzles, number).size());
}
