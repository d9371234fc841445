#pragma once
// The occupancy map: a 12 x 13 grid of symbols with the 4 x 5 board at
// columns 4..7, rows 4..8. It decides how far a block may slide and records
// the moves. 'X' wall, 'S' free, 'Z' landing cell, 'A'..'J' a block.

#include <cstdint>

class TMap {
public:
    static constexpr std::int32_t Columns = 12;
    static constexpr std::int32_t Rows = 13;

    TMap();

    void Clear();
    void PlaceBlock(char letter, std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high);
    // first and last are board coordinates, as written in the exit line.
    void MarkExit(char side, std::int32_t first, std::int32_t last);
    void OpenBoard();
    std::int32_t MoveRange(char letter, char direction, std::int32_t wide, std::int32_t high) const;
    void MoveBlock(char letter, char direction, std::int32_t distance, std::int32_t wide, std::int32_t high);
    // MoveBlock for a block whose top-left cell is already known, also one
    // that stands off the board: taking back the winning slide needs it.
    void ShiftBlock(char letter, std::int32_t column, std::int32_t row, char direction, std::int32_t distance,
                    std::int32_t wide, std::int32_t high);

    // The symbol at a map position; 'X' outside the grid.
    char Cell(std::int32_t column, std::int32_t row) const
    {
        if (column < 0 || column >= Columns || row < 0 || row >= Rows) {
            return 'X';
        }
        return grid[column][row];
    }

private:
    bool FindBlock(char letter, std::int32_t& column, std::int32_t& row) const;
    void Relocate(char letter, std::int32_t c, std::int32_t r, char direction, std::int32_t distance,
                  std::int32_t wide, std::int32_t high, char vacatedOffBoard);
    void Fill(char symbol, std::int32_t column, std::int32_t row, std::int32_t wide, std::int32_t high);
    bool Free(std::int32_t column, std::int32_t row) const { return Cell(column, row) == 'S'; }
    bool Open(std::int32_t column, std::int32_t row) const
    {
        const char c = Cell(column, row);
        return c == 'S' || c == 'Z';
    }

    // [column][row]: the cells of one column lie together.
    char grid[Columns][Rows];
    std::int32_t originColumn;
    std::int32_t originRow;
};
