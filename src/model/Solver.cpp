#include "model/Solver.h"

#include "model/Release.h"

#include <array>
#include <string>
#include <unordered_map>

namespace {

// The 20 board cells, row by row, with blocks of one size interchangeable:
// positions that differ only by which of two equal blocks stands where are
// one state.
std::string ShapeKey(const TPosition& position)
{
    std::array<char, 128> sizeClass{};
    for (const TPiece& piece : position.Pieces()) {
        sizeClass[static_cast<unsigned char>(piece.Letter())] =
            static_cast<char>('a' + piece.CellsWide * 3 + piece.CellsHigh);
    }
    std::string key(20, ' ');
    for (std::int32_t r = 0; r < 5; ++r) {
        for (std::int32_t c = 0; c < 4; ++c) {
            const char cell = position.Map().Cell(c + 4, r + 4);
            key[static_cast<std::size_t>(r * 4 + c)] =
                cell >= 'A' && cell <= 'J' ? sizeClass[static_cast<unsigned char>(cell)] : cell;
        }
    }
    return key;
}

} // namespace

std::optional<std::vector<TMove>> Solve(const TPosition& start)
{
    if (start.Won()) {
        return std::vector<TMove>{};
    }
    struct TNode {
        TPosition Position;
        std::int64_t Parent;
        TMove Move;
    };
    std::vector<TNode> nodes{{start, -1, {}}};
    std::unordered_map<std::string, std::int64_t> seen{{ShapeKey(start), 0}};
    for (std::size_t next = 0; next < nodes.size(); ++next) {
        const TPosition here = nodes[next].Position;
        for (const TPiece& piece : here.Pieces()) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                const std::int32_t range =
                    here.Map().MoveRange(piece.Letter(), direction, piece.CellsWide, piece.CellsHigh);
                for (std::int32_t distance = 1; distance <= range; ++distance) {
                    TMove move{piece.Letter(), direction, distance};
                    if (!here.CanApply(move) && piece.IsSquare()) {
                        // Past the edge the block goes on to its landing cell.
                        move = MoveTo(piece, LandingCell(direction, here.ExitFirst()));
                    }
                    TPosition moved = here;
                    if (!moved.Apply(move)) {
                        continue;
                    }
                    if (moved.Won()) {
                        std::vector<TMove> path{move};
                        for (auto at = static_cast<std::int64_t>(next); nodes[at].Parent >= 0; at = nodes[at].Parent) {
                            path.insert(path.begin(), nodes[at].Move);
                        }
                        return path;
                    }
                    if (seen.emplace(ShapeKey(moved), static_cast<std::int64_t>(nodes.size())).second) {
                        nodes.push_back({std::move(moved), static_cast<std::int64_t>(next), move});
                    }
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::vector<TMove>> Solve(const TMap& map)
{
    const auto position = TPosition::FromMap(map);
    if (!position) {
        return std::nullopt;
    }
    return Solve(*position);
}

std::optional<std::vector<TMove>> Solve(const std::vector<std::string>& lines)
{
    try {
        return Solve(TPosition::FromLines(lines));
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::vector<TMove> SolvePuzzle(const TPuzzles& puzzles, std::int32_t number)
{
    return Solve(puzzles.Puzzle(number)).value_or(std::vector<TMove>{});
}
