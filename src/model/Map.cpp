/*
 * Holds the symbol grid and every change to it: Clear walls it all, PlaceBlock and MarkExit draw
 * blocks and landing strips, OpenBoard frees the rest of the board, and MoveRange, MoveBlock and
 * ShiftBlock read and change it in play. Rectangles are written through Fill, which clips to the
 * grid, and each slide goes through Relocate. MoveRange and MoveBlock find a block by scanning the
 * board, so they see only blocks standing on it.
 */
#include "model/Map.h"

#include <algorithm>

TMap::TMap() : originColumn(4), originRow(4)
{
    Clear();
}

void TMap::Clear()
{
    std::fill(&grid[0][0], &grid[0][0] + std::ptrdiff_t{Columns} * Rows, 'X');
}

void TMap::Fill(char symbol, std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high)
{
    // Writes are kept inside the grid whatever the caller passes.
    const std::int32_t left = std::max(column, 0);
    const std::int32_t top = std::max(row, 0);
    // Sums are taken in 64 bits so no column plus width overflows; column -1 with width 3 writes
    // columns 0 and 1, and a width below 1 writes nothing.
    const auto right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{column} + wide, Columns));
    const auto bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{row} + high, Rows));
    for (std::int32_t c = left; c < right; ++c) {
        for (std::int32_t r = top; r < bottom; ++r) {
            grid[c][r] = symbol;
        }
    }
}

void TMap::PlaceBlock(char letter, std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high)
{
    Fill(letter, column, row, wide, high);
}

void TMap::MarkExit(char side, std::int32_t first, std::int32_t last)
{
    if (last < first) {
        return;
    }
    // The strip is three cells deep; the outer ring of the grid stays wall.
    const std::int64_t along = std::int64_t{last} - first + 1;
    // Length is capped so the cast cannot overflow, and start adds 4 to reach map cells; side 'D',
    // cells 1 to 2, fills columns 5..6 of rows 9..11, just below the board's last row 8.
    const std::int32_t length = static_cast<std::int32_t>(std::min<std::int64_t>(along, Columns + Rows));
    const std::int32_t start = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{first} + 4, -100, 100));
    switch (side) {
    case 'U':
        Fill('Z', start, 1, length, 3);
        break;
    case 'D':
        Fill('Z', start, 9, length, 3);
        break;
    case 'L':
        Fill('Z', 1, start, 3, length);
        break;
    case 'R':
        Fill('Z', 8, start, 3, length);
        break;
    default:
        break;
    }
}

void TMap::OpenBoard()
{
    // Only cells still wall become free, so blocks already drawn keep their letters.
    for (std::int32_t c = originColumn; c < originColumn + 4; ++c) {
        for (std::int32_t r = originRow; r < originRow + 5; ++r) {
            if (grid[c][r] == 'X') {
                grid[c][r] = 'S';
            }
        }
    }
}

bool TMap::FindBlock(char letter, std::int32_t& column, std::int32_t& row) const
{
    // Rows outside, columns inside: for a block wholly on the board the first hit is its top-left
    // cell.
    for (std::int32_t r = originRow; r < originRow + 5; ++r) {
        for (std::int32_t c = originColumn; c < originColumn + 4; ++c) {
            if (grid[c][r] == letter) {
                column = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

std::int32_t TMap::MoveRange(char letter, char direction, std::int32_t wide, std::int32_t high) const
{
    std::int32_t c = 0;
    std::int32_t r = 0;
    if (!FindBlock(letter, c, r)) {
        return 0;
    }
    // Counts the leading steps k = from..to for which test(k) holds.
    auto leading = [](std::int32_t from, std::int32_t to, auto test) {
        std::int32_t count = 0;
        for (std::int32_t k = from; k <= to && test(k); ++k) {
            ++count;
        }
        return count;
    };
    const bool square = wide == 2 && high == 2;
    switch (direction) {
    case 'U':
        if (wide == 1) {
            // A one-column block checks the cells above its top row one by one, at most two, and
            // stops at the first that is not free.
            return leading(1, 2, [&](std::int32_t k) { return Free(c, r - k); });
        }
        if (wide == 2 && square) {
            // Only the 2 x 2 block may enter landing cells ('Z'), up to four steps.
            return leading(1, 4, [&](std::int32_t k) { return Open(c, r - k) && Open(c + 1, r - k); });
        }
        if (wide == 2) {
            return Free(c, r - 1) && Free(c + 1, r - 1) ? 1 : 0;
        }
        return 0;
    case 'D':
        if (wide == 1) {
            const std::int32_t b = r + high - 1;
            return leading(1, 2, [&](std::int32_t k) { return Free(c, b + k); });
        }
        if (wide == 2 && square) {
            // k starts at 2 because r + 2 is the first row below the two-row block.
            return leading(2, 5, [&](std::int32_t k) { return Open(c, r + k) && Open(c + 1, r + k); });
        }
        if (wide == 2) {
            return Free(c, r + 1) && Free(c + 1, r + 1) ? 1 : 0;
        }
        return 0;
    case 'L':
        if (high == 1) {
            return leading(1, 2, [&](std::int32_t k) { return Free(c - k, r); });
        }
        if (high == 2 && square) {
            return leading(1, 4, [&](std::int32_t k) { return Open(c - k, r) && Open(c - k, r + 1); });
        }
        if (high == 2) {
            return Free(c - 1, r) && Free(c - 1, r + 1) ? 1 : 0;
        }
        return 0;
    case 'R':
        if (high == 1) {
            // c + wide + k - 1 is the k-th column past the block's right edge, for one or two
            // columns.
            return leading(1, 2, [&](std::int32_t k) { return Free(c + wide + k - 1, r); });
        }
        if (high == 2 && square) {
            return leading(2, 5, [&](std::int32_t k) { return Open(c + k, r) && Open(c + k, r + 1); });
        }
        if (high == 2) {
            return Free(c + 1, r) && Free(c + 1, r + 1) ? 1 : 0;
        }
        return 0;
    default:
        return 0;
    }
}

void TMap::MoveBlock(char letter, char direction, std::int32_t distance, std::int32_t wide, std::int32_t high)
{
    std::int32_t c = 0;
    std::int32_t r = 0;
    // A block not found on the board is left where it is; vacated cells all become free.
    if (FindBlock(letter, c, r)) {
        Relocate(letter, c, r, direction, distance, wide, high, 'S');
    }
}

void TMap::ShiftBlock(char letter, std::int32_t column, std::int32_t row, char direction, std::int32_t distance,
                      std::int32_t wide, std::int32_t high)
{
    // Off the board a block can only have stood on the landing strip.
    Relocate(letter, column, row, direction, distance, wide, high, 'Z');
}

void TMap::Relocate(char letter, std::int32_t c, std::int32_t r, char direction, std::int32_t distance,
                    std::int32_t wide, std::int32_t high, char vacatedOffBoard)
{
    std::int64_t toColumn = c;
    std::int64_t toRow = r;
    switch (direction) {
    case 'U':
        toRow -= distance;
        break;
    case 'D':
        toRow += distance;
        break;
    case 'L':
        toColumn -= distance;
        break;
    case 'R':
        toColumn += distance;
        break;
    default:
        return;
    }
    // A target far off the grid is written nowhere; keep the arithmetic in range.
    const auto clampToGrid = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -100, 100)); };
    // Emptying the old rectangle first lets the new one overlap it: a two-row block slid down by
    // one keeps its lower row as the letter.
    Fill('S', c, r, wide, high);
    // Off-board cells the block left get vacatedOffBoard back; a 2 x 2 block at (5,9) taken up by
    // 2 returns rows 9..10 to 'Z' while rows 7..8 take its letter.
    if (vacatedOffBoard != 'S') {
        for (std::int32_t dc = 0; dc < wide && dc < Columns; ++dc) {
            for (std::int32_t dr = 0; dr < high && dr < Rows; ++dr) {
                const std::int64_t column = std::int64_t{c} + dc;
                const std::int64_t row = std::int64_t{r} + dr;
                const bool onBoard = column >= originColumn && column < originColumn + 4 && row >= originRow &&
                                     row < originRow + 5;
                if (!onBoard && column >= 0 && column < Columns && row >= 0 && row < Rows) {
                    grid[column][row] = vacatedOffBoard;
                }
            }
        }
    }
    // The distance is used as given; Fill drops any part of the target outside the grid.
    Fill(letter, clampToGrid(toColumn), clampToGrid(toRow), wide, high);
}
