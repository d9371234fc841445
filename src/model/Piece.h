#pragma once
// The rules half of a sliding block: its letter, its size in cells and the
// map cell of its top-left corner. The window's block adds pixels, colour and
// picture on top of this.

#include <cstdint>

class TPiece {
public:
    TPiece(char blockLetter, std::int32_t wide, std::int32_t high, std::int32_t col, std::int32_t row)
        : Col(col), Row(row), CellsWide(wide), CellsHigh(high), letter(blockLetter)
    {
    }

    char Letter() const { return letter; }
    bool IsSquare() const { return CellsWide == 2 && CellsHigh == 2; }

    // Map coordinates (board column or row + 4).
    std::int32_t Col;
    std::int32_t Row;
    std::int32_t CellsWide;
    std::int32_t CellsHigh;

private:
    char letter;
};
