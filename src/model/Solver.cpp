#include "model/Solver.h"

#include "model/Board.h"
#include "model/Loader.h"
#include "model/Map.h"

#include <array>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

struct TShape {
    char Letter;
    std::int32_t Wide;
    std::int32_t High;
};

// The 20 board cells, row by row.
std::string BoardKey(const TMap& map)
{
    std::string key(20, ' ');
    for (std::int32_t r = 0; r < 5; ++r) {
        for (std::int32_t c = 0; c < 4; ++c) {
            key[static_cast<std::size_t>(r) * 4 + static_cast<std::size_t>(c)] = map.Cell(c + 4, r + 4);
        }
    }
    return key;
}

// Same as BoardKey, but blocks of one size are interchangeable: positions that
// differ only by which of two equal blocks stands where are one state.
std::string ShapeKey(const std::string& key, const std::array<char, 128>& sizeClass)
{
    std::string shape = key;
    for (char& c : shape) {
        if (c >= 'A' && c <= 'J') {
            c = sizeClass[static_cast<unsigned char>(c)];
        }
    }
    return shape;
}

// True when some cell of the block has left the board: in play, one pixel
// past the edge already lands the 2 x 2 block in the landing area.
bool PastEdge(const TMap& map, char letter, std::int32_t cells)
{
    std::int32_t onBoard = 0;
    for (std::int32_t r = 0; r < 5; ++r) {
        for (std::int32_t c = 0; c < 4; ++c) {
            onBoard += map.Cell(c + 4, r + 4) == letter ? 1 : 0;
        }
    }
    return onBoard < cells;
}

// The winning move as the game commits it: a 2 x 2 block released past the
// edge snaps onto the landing cells at the far end of the strip, so the move
// runs from where the block stood to there.
TSolveMove LandingMove(const TMap& before, char letter, char direction)
{
    std::int32_t c = 0;
    std::int32_t r = 0;
    for (std::int32_t i = 19; i >= 0; --i) {
        if (before.Cell(i % 4 + 4, i / 4 + 4) == letter) {
            c = i % 4 + 4;
            r = i / 4 + 4;
        }
    }
    switch (direction) {
    case 'U':
        return {letter, direction, r - 1};
    case 'D':
        return {letter, direction, 10 - r};
    case 'L':
        return {letter, direction, c - 1};
    default:
        return {letter, direction, 9 - c};
    }
}

} // namespace

std::vector<TSolveMove> SolvePuzzle(const TPuzzles& puzzles, std::int32_t number)
{
    const auto& lines = puzzles.Puzzle(number);
    TDragContext context;
    TBoard board;
    TMap start;
    start.Clear();
    LoadPuzzle(lines, context, board, start);

    std::vector<TShape> shapes;
    std::array<char, 128> sizeClass{};
    char square = 0;
    for (const auto& block : board.Blocks) {
        shapes.push_back({block->Letter(), block->CellsWide, block->CellsHigh});
        sizeClass[static_cast<unsigned char>(block->Letter())] =
            static_cast<char>('a' + block->CellsWide * 3 + block->CellsHigh);
        if (block->CellsWide == 2 && block->CellsHigh == 2) {
            square = block->Letter();
        }
    }
    if (square == 0) {
        return {};
    }

    struct TNode {
        TMap Map;
        std::int64_t Parent;
        TSolveMove Move;
    };
    std::vector<TNode> nodes;
    std::unordered_map<std::string, std::int64_t> seen;
    nodes.push_back({start, -1, {0, 0, 0}});
    seen.emplace(ShapeKey(BoardKey(start), sizeClass), 0);

    for (std::size_t next = 0; next < nodes.size(); ++next) {
        for (const TShape& shape : shapes) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                const std::int32_t range = nodes[next].Map.MoveRange(shape.Letter, direction, shape.Wide, shape.High);
                for (std::int32_t distance = 1; distance <= range; ++distance) {
                    TMap moved = nodes[next].Map;
                    moved.MoveBlock(shape.Letter, direction, distance, shape.Wide, shape.High);
                    const TSolveMove move{shape.Letter, direction, distance};
                    if (shape.Letter == square && PastEdge(moved, square, 4)) {
                        std::vector<TSolveMove> path{LandingMove(nodes[next].Map, square, direction)};
                        for (auto at = static_cast<std::int64_t>(next); nodes[at].Parent >= 0; at = nodes[at].Parent) {
                            path.insert(path.begin(), nodes[at].Move);
                        }
                        return path;
                    }
                    if (seen.emplace(ShapeKey(BoardKey(moved), sizeClass), static_cast<std::int64_t>(nodes.size())).second) {
                        nodes.push_back({moved, static_cast<std::int64_t>(next), move});
                    }
                }
            }
        }
    }
    return {};
}
