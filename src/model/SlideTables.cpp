/*
 * Builds the per-shape, per-cell tables the solver searches with by asking the map's MoveRange
 * about each block standing alone on an otherwise empty board, and caches a table for mirroring
 * state rows. ShapeOf and CellsMask turn pieces and rectangles into shape codes and 20-bit board
 * masks. BuildTables fills every table in one pass. It only ORs bits into SquareDirections, so the
 * TTables it is given must start with that field at zero. RowMirrors is built on its first call
 * and shared after that.
 */
#include "model/SlideTables.h"

#include "model/Geometry.h"
#include "model/Release.h"

namespace SlideRules {

TShape ShapeOf(const TPiece& piece)
{
    // Any other size is NoShape, and the solver gives up on such a position.
    if (piece.CellsWide == 1 && piece.CellsHigh == 1) {
        return Small;
    }
    if (piece.CellsWide == 1 && piece.CellsHigh == 2) {
        return Tall;
    }
    if (piece.CellsWide == 2 && piece.CellsHigh == 1) {
        return Wide;
    }
    return piece.CellsWide == 2 && piece.CellsHigh == 2 ? Square : NoShape;
}

std::uint32_t CellsMask(std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high)
{
    std::uint32_t mask = 0;
    for (std::int32_t c = column; c < column + wide; ++c) {
        for (std::int32_t r = row; r < row + high; ++r) {
            // Cells off the 4 x 5 board are dropped. Example: column -1, wide 2, row 0, high 1
            // gives only bit 0.
            if (c >= 0 && c < 4 && r >= 0 && r < 5) {
                mask |= 1u << (r * 4 + c);
            }
        }
    }
    return mask;
}

void BuildTables(const TMap& empty, std::int32_t exitFirst, TTables& tables)
{
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        auto& behind = tables.Behind[static_cast<std::size_t>(cell)];
        std::uint8_t count = 0;
        for (std::size_t d = 0; d < 4; ++d) {
            const std::int32_t column = cell % BoardColumns - StepColumn(Directions[d]);
            const std::int32_t row = cell / BoardColumns - StepRow(Directions[d]);
            // A neighbour is kept only when it lies on the board, so edge and corner cells get
            // fewer than four entries. Each entry packs the direction index above bit 5 and the
            // cell below it; the largest value, 3 * 32 + 19 = 115, fits a byte.
            if (column >= 0 && column < 4 && row >= 0 && row < 5) {
                behind[count++] =
                    static_cast<std::uint8_t>(d * 32 + static_cast<std::size_t>(row * BoardColumns + column));
            }
        }
        // There are at most four entries, so the count in slot 4 never overwrites one.
        behind[4] = count;
    }
    for (std::int32_t shape = Small; shape < ShapeCount; ++shape) {
        const std::int32_t wide = ShapeWide(shape);
        const std::int32_t high = ShapeHigh(shape);
        for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
            const std::int32_t column = cell % BoardColumns;
            const std::int32_t row = cell / BoardColumns;
            // A block that would overhang the board from this corner is skipped, and its entries
            // stay zero.
            if (column + wide > BoardColumns || row + high > BoardRows) {
                continue;
            }
            const std::uint32_t own = CellsMask(column, row, wide, high);
            const auto s = static_cast<std::size_t>(shape);
            const auto c = static_cast<std::size_t>(cell);
            tables.Covers[s][c] = own;
            tables.Parts[s][c] = PartsOf(shape, cell);
            // This copy holds only this block, so MoveRange measures the range against the walls
            // and the strip alone.
            TMap alone = empty;
            alone.PlaceBlock('A', column + BoardLeft, row + BoardTop, wide, high);
            const TPiece piece('A', wide, high, column + BoardLeft, row + BoardTop);
            for (std::size_t d = 0; d < 4; ++d) {
                const char direction = Directions[d];
                TSlide& slide = tables.Slides[s][c][d];
                slide.Range = static_cast<std::int16_t>(alone.MoveRange('A', direction, wide, high));
                std::uint32_t swept = 0;
                for (std::int32_t k = 1; k <= slide.Range; ++k) {
                    const std::int32_t toColumn = column + StepColumn(direction) * k;
                    const std::int32_t toRow = row + StepRow(direction) * k;
                    swept |= CellsMask(toColumn, toRow, wide, high);
                    // Swept[k] gathers every cell passed in steps 1 to k, minus the block's own
                    // cells, so the solver can test it directly against the other blocks' cells.
                    slide.Swept[static_cast<std::size_t>(k)] = swept & ~own;
                    const bool fits = toColumn >= 0 && toRow >= 0 && toColumn + wide <= 4 && toRow + high <= 5;
                    // A slide that ends partly off the board, such as the 2 x 2 block going out
                    // through the exit, stores -1, and the solver stops adding states there.
                    slide.To[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(fits ? toRow * 4 + toColumn : -1);
                }
                if (shape == Square && slide.Range > 0) {
                    tables.SquareDirections[c] = static_cast<std::uint8_t>(tables.SquareDirections[c] | 1u << d);
                    // The same landing cell a release past the edge snaps to.
                    const TMove landing = MoveTo(piece, LandingCell(direction, exitFirst));
                    // WinDistance is set only when the landing cell is reached by a straight slide
                    // in this direction within range; otherwise it stays 0.
                    if (landing.Direction == direction && landing.Distance <= slide.Range) {
                        slide.WinDistance = static_cast<std::int16_t>(landing.Distance);
                    }
                }
            }
        }
    }
}

const std::array<std::uint16_t, 1u << 12>& RowMirrors()
{
    // As a function-local static, the table is built once on the first call, and C++ makes that
    // first build safe to reach from several threads.
    static const auto table = [] {
        std::array<std::uint16_t, 1u << 12> rows{};
        for (std::uint32_t row = 0; row < rows.size(); ++row) {
            std::uint32_t mirrored = 0;
            for (std::uint32_t c = 0; c < 4; ++c) {
                std::uint32_t part = row >> (3 * c) & 7u;
                // Each cell takes 3 bits, and cell c moves to 3 - c. Example: WideLeft at column 0
                // and WideRight at column 1 become WideRight at column 3 and WideLeft at column 2,
                // so the block still reads left to right.
                part = part == WideLeft ? std::uint32_t{WideRight} : part == WideRight ? std::uint32_t{WideLeft} : part;
                mirrored |= part << (3 * (3 - c));
            }
            rows[row] = static_cast<std::uint16_t>(mirrored);
        }
        return rows;
    }();
    return table;
}

} // namespace SlideRules
