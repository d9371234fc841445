#include "game/GameMoves.h"

#include <array>
#include <string>
#include <unordered_map>

TGameMove Reversed(const TGameMove& move)
{
    char back = 'U';
    switch (move.Direction) {
    case 'L': back = 'R'; break;
    case 'R': back = 'L'; break;
    case 'U': back = 'D'; break;
    default: back = 'U'; break;
    }
    return {move.Letter, back, move.Distance};
}

std::vector<TCell> BlockCells(const TBoard& board)
{
    std::vector<TCell> cells;
    cells.reserve(board.Blocks.size());
    for (const auto& block : board.Blocks) {
        cells.push_back({block->Col, block->Row});
    }
    return cells;
}

std::optional<TGameMove> MoveBetween(const TBoard& board, const std::vector<TCell>& before)
{
    if (before.size() != board.Blocks.size()) {
        return std::nullopt;
    }
    std::optional<TGameMove> move;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TBlock& block = *board.Blocks[i];
        const std::int32_t dc = block.Col - before[i].Col;
        const std::int32_t dr = block.Row - before[i].Row;
        if (dc == 0 && dr == 0) {
            continue;
        }
        if (move || (dc != 0 && dr != 0)) {
            return std::nullopt;
        }
        if (dc != 0) {
            move = TGameMove{block.Letter(), dc > 0 ? 'R' : 'L', dc > 0 ? dc : -dc};
        } else {
            move = TGameMove{block.Letter(), dr > 0 ? 'D' : 'U', dr > 0 ? dr : -dr};
        }
    }
    return move;
}

namespace {

// Map coordinates of the board: columns 4..7, rows 4..8.
bool OnBoard(std::int32_t col, std::int32_t row, std::int32_t wide, std::int32_t high)
{
    return col >= 4 && col + wide - 1 <= 7 && row >= 4 && row + high - 1 <= 8;
}

TCell After(TCell cell, const TGameMove& move)
{
    switch (move.Direction) {
    case 'L': cell.Col -= move.Distance; break;
    case 'R': cell.Col += move.Distance; break;
    case 'U': cell.Row -= move.Distance; break;
    default: cell.Row += move.Distance; break;
    }
    return cell;
}

} // namespace

bool Lands(const TBlock& block, const TGameMove& move)
{
    const TCell to = After({block.Col, block.Row}, move);
    return block.CellsWide == 2 && block.CellsHigh == 2 && !OnBoard(to.Col, to.Row, 2, 2);
}

std::vector<TGameMove> SolveFrom(const TBoard& board, const TMap& map)
{
    struct TShape {
        char letter;
        std::int32_t wide;
        std::int32_t high;
    };
    std::vector<TShape> shapes;
    std::array<char, 128> sizeClass{};
    for (const auto& block : board.Blocks) {
        shapes.push_back({block->Letter(), block->CellsWide, block->CellsHigh});
        sizeClass[static_cast<unsigned char>(block->Letter()) & 127] =
            static_cast<char>('a' + block->CellsWide * 3 + block->CellsHigh);
    }
    // Blocks of one size are alike: which of them stands where makes no new position.
    const auto key = [&sizeClass](const TMap& m) {
        std::string cells(20, '.');
        for (std::int32_t i = 0; i < 20; ++i) {
            const char c = m.Cell(i % 4 + 4, i / 4 + 4);
            cells[static_cast<std::size_t>(i)] = c >= 'A' && c <= 'J' ? sizeClass[static_cast<unsigned char>(c)] : c;
        }
        return cells;
    };
    const auto cellOf = [](const TMap& m, char letter) {
        for (std::int32_t i = 0; i < 20; ++i) {
            if (m.Cell(i % 4 + 4, i / 4 + 4) == letter) {
                return TCell{i % 4 + 4, i / 4 + 4};
            }
        }
        return TCell{0, 0};
    };

    struct TNode {
        TMap map;
        std::int64_t parent;
        TGameMove move;
    };
    std::vector<TNode> nodes{{map, -1, {0, 0, 0}}};
    std::unordered_map<std::string, std::int64_t> seen{{key(map), 0}};
    for (std::size_t next = 0; next < nodes.size(); ++next) {
        for (const TShape& shape : shapes) {
            const TCell from = cellOf(nodes[next].map, shape.letter);
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                const std::int32_t range = nodes[next].map.MoveRange(shape.letter, direction, shape.wide, shape.high);
                for (std::int32_t distance = 1; distance <= range; ++distance) {
                    const TGameMove move{shape.letter, direction, distance};
                    const TCell to = After(from, move);
                    if (shape.wide == 2 && shape.high == 2 && !OnBoard(to.Col, to.Row, 2, 2)) {
                        // Past the edge the block drops onto the landing cells,
                        // and the move runs all the way there, as a release commits it.
                        const std::int32_t landing = direction == 'U'   ? from.Row - 1
                                                     : direction == 'D' ? 10 - from.Row
                                                     : direction == 'L' ? from.Col - 1
                                                                        : 9 - from.Col;
                        std::vector<TGameMove> path{{shape.letter, direction, landing}};
                        for (auto at = static_cast<std::int64_t>(next); nodes[at].parent >= 0; at = nodes[at].parent) {
                            path.insert(path.begin(), nodes[at].move);
                        }
                        return path;
                    }
                    TMap moved = nodes[next].map;
                    moved.MoveBlock(shape.letter, direction, distance, shape.wide, shape.high);
                    if (seen.emplace(key(moved), static_cast<std::int64_t>(nodes.size())).second) {
                        nodes.push_back({moved, static_cast<std::int64_t>(next), move});
                    }
                }
            }
        }
    }
    return {};
}

std::int32_t FewestMoves(const TPuzzles& puzzles, std::int32_t number)
{
    return static_cast<std::int32_t>(SolvePuzzle(puzzles, number).size());
}
