#pragma once
// Small helpers shared by the model tests: loading a catalogue puzzle, reading
// the map back as text and building a map from a picture of the board.

#include "model/Loader.h"
#include "model/Map.h"
#include "model/Puzzles.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// One catalogue puzzle read the way a game start does it.
struct TLoadedPuzzle {
    explicit TLoadedPuzzle(std::int32_t number)
    {
        map.Clear();
        ReadPuzzle(catalogue.Puzzle(number), layout, map);
    }
    TPuzzles catalogue;
    TPuzzleLayout layout;
    TMap map;
};

// Map row `row` as text, columns 0..11.
inline std::string MapRow(const TMap& map, std::int32_t row)
{
    std::string text;
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        text += map.Cell(c, row);
    }
    return text;
}

// The 4 x 5 board as five rows of text, '.' for a free cell.
inline std::vector<std::string> BoardPicture(const TMap& map)
{
    std::vector<std::string> rows;
    for (std::int32_t r = 4; r < 9; ++r) {
        std::string text;
        for (std::int32_t c = 4; c < 8; ++c) {
            const char symbol = map.Cell(c, r);
            text += symbol == 'S' ? '.' : symbol;
        }
        rows.push_back(text);
    }
    return rows;
}

struct TShapeAt {
    std::int32_t Column = 0; // board column of the top-left cell
    std::int32_t Row = 0;
    std::int32_t Wide = 0;
    std::int32_t High = 0;
};

// The blocks drawn in a board picture (rows of letters, '.' free), each as
// the rectangle its letter spans.
inline std::map<char, TShapeAt> ShapesOf(const std::vector<std::string>& rows)
{
    std::map<char, TShapeAt> shapes;
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows.size()); ++r) {
        for (std::int32_t c = 0; c < static_cast<std::int32_t>(rows[r].size()); ++c) {
            const char letter = rows[r][c];
            if (letter == '.') {
                continue;
            }
            auto [it, fresh] = shapes.try_emplace(letter, TShapeAt{c, r, 1, 1});
            if (!fresh) {
                TShapeAt& s = it->second;
                s.Wide = std::max(s.Wide, c - s.Column + 1);
                s.High = std::max(s.High, r - s.Row + 1);
            }
        }
    }
    return shapes;
}

// A map holding the blocks of the picture and the exit, filled in the order
// of a game start.
inline TMap MapFromPicture(const std::vector<std::string>& rows, char side, std::int32_t first, std::int32_t last)
{
    TMap map;
    map.Clear();
    for (const auto& [letter, s] : ShapesOf(rows)) {
        map.PlaceBlock(letter, s.Column + 4, s.Row + 4, s.Wide, s.High);
    }
    map.MarkExit(side, first, last);
    map.OpenBoard();
    return map;
}
