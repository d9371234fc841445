#include "model/Solver.h"

#include "model/Geometry.h"
#include "model/Release.h"
#include "model/SlideTables.h"

#include <array>
#include <algorithm>
#include <bit>
#include <memory>

namespace {

using namespace SlideRules;

// Visited states: open addressing over a table that doubles at half load.
// The table outlives one search, so a search allocates and clears nothing
// once the thread has solved a puzzle as large: a key needs 60 bits, and the
// top four say which search put it there.
class TSeen {
public:
    TSeen() = default;
    TSeen(const TSeen&) = delete;
    TSeen& operator=(const TSeen&) = delete;

    void Begin()
    {
        if (slots.empty()) {
            slots.assign(1u << 12, 0);
        }
        used = 0;
        if (++epoch == 16) {
            std::fill(slots.begin(), slots.end(), 0);
            epoch = 1;
        }
    }

    // True when the key was not there yet.
    [[gnu::always_inline]] bool Insert(TKey key)
    {
        if ((used + 1) * 2 > slots.size()) [[unlikely]] {
            Grow();
        }
        if (Place(slots, key | TKey{epoch} << 60)) {
            ++used;
            return true;
        }
        return false;
    }

private:
    [[gnu::always_inline]] bool Place(std::vector<TKey>& table, TKey stamped) const
    {
        const std::size_t mask = table.size() - 1;
        std::size_t at = static_cast<std::size_t>((stamped * 0x9E3779B97F4A7C15ull) >> 24) & mask;
        while (table[at] >> 60 == epoch) {
            if (table[at] == stamped) {
                return false;
            }
            at = (at + 1) & mask;
        }
        table[at] = stamped;
        return true;
    }

    [[gnu::noinline]] void Grow()
    {
        std::vector<TKey> bigger(slots.size() * 2, 0);
        for (const TKey stamped : slots) {
            if (stamped >> 60 == epoch) {
                Place(bigger, stamped);
            }
        }
        slots.swap(bigger);
    }

    std::vector<TKey> slots;
    std::size_t used = 0;
    TKey epoch = 0;
};

struct TNode {
    TKey Key;
    std::uint32_t Busy; // board cells covered by some block
    std::int32_t Parent;
    std::int16_t From;     // top-left cell the moved block left
    std::int16_t To;       // and the one it came to
    std::int16_t SquareAt; // top-left cell of the 2 x 2 block
    std::uint8_t Back;    // the direction bit that would take the move back
};

TMove MoveBetween(char letter, std::int32_t from, std::int32_t to)
{
    const std::int32_t dc = to % BoardColumns - from % BoardColumns;
    const std::int32_t dr = to / BoardColumns - from / BoardColumns;
    if (dc != 0) {
        return {letter, dc > 0 ? 'R' : 'L', dc > 0 ? dc : -dc};
    }
    return {letter, dr > 0 ? 'D' : 'U', dr > 0 ? dr : -dr};
}

// The moves from the start to the node, then the winning slide, with the
// letters of the blocks that stand where each move begins.
std::vector<TMove> Path(const std::vector<TNode>& nodes, std::size_t last, std::array<char, BoardCells> letterAt,
                        const TMove& win)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> steps;
    for (std::size_t at = last; nodes[at].Parent >= 0; at = static_cast<std::size_t>(nodes[at].Parent)) {
        steps.emplace_back(nodes[at].From, nodes[at].To);
    }
    std::vector<TMove> path;
    path.reserve(steps.size() + 1);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const char letter = letterAt[static_cast<std::size_t>(it->first)];
        letterAt[static_cast<std::size_t>(it->first)] = 0;
        letterAt[static_cast<std::size_t>(it->second)] = letter;
        path.push_back(MoveBetween(letter, it->first, it->second));
    }
    path.push_back({letterAt[static_cast<std::size_t>(nodes[last].SquareAt)], win.Direction, win.Distance});
    return path;
}

class TSearch {
public:
    // With walls and strip that are their own mirror image, a state and its
    // mirror are equally far from a win: only one of the two is searched.
    TSearch(const TTables& slideTables, std::vector<TNode>& nodeStore, TSeen& seenStore, TKey start,
            std::uint32_t busy, std::int32_t squareAt, bool mirrored)
        : nodes(nodeStore), tables(slideTables), seen(seenStore), symmetric(mirrored)
    {
        nodes.clear();
        nodes.push_back({start, busy, -1, -1, -1, static_cast<std::int16_t>(squareAt), 0});
        seen.Begin();
        seen.Insert(Seen(start));
    }

    // Breadth first, so the first state from which the 2 x 2 block can
    // leave is one of the nearest: its path plus that slide is shortest.
    // Returns the node and sets the winning slide, or -1 when none wins.
    std::int64_t Run(TMove& win)
    {
        for (std::size_t next = 0; next < nodes.size(); ++next) {
            const TNode node = nodes[next];
            const auto square = static_cast<std::size_t>(node.SquareAt);
            const std::uint32_t aroundSquare = node.Busy & ~tables.Covers[Square][square];
            // A slide of the block that moved last back the way it came only
            // reaches states one move from the parent: all seen already.
            const std::int32_t movedLast = node.To;
            const std::uint32_t backOfLast = node.Back;
            // The 2 x 2 block first: its way out passes no free board cell.
            for (std::uint32_t ways = tables.SquareDirections[square]; ways != 0; ways &= ways - 1) {
                const auto d = static_cast<std::size_t>(std::countr_zero(ways));
                const TSlide& slide = tables.Slides[Square][square][d];
                if ((slide.Swept[1] & aroundSquare) != 0 ||
                    (movedLast == node.SquareAt && (backOfLast >> d & 1u) != 0 && slide.WinDistance == 0)) {
                    continue;
                }
                const std::int32_t range = Expand(next, node, node.SquareAt, Square, d, aroundSquare);
                if (slide.WinDistance > 0 && range >= slide.WinDistance) {
                    win = {0, Directions[d], slide.WinDistance};
                    return static_cast<std::int64_t>(next);
                }
            }
            // Any other block moves only into a free cell beside it; each
            // slide is taken from the first free cell its leading edge needs.
            for (std::uint32_t free = ~node.Busy & ((1u << BoardCells) - 1); free != 0; free &= free - 1) {
                const auto target = static_cast<std::int32_t>(std::countr_zero(free));
                const auto& behindTarget = tables.Behind[static_cast<std::size_t>(target)];
                for (std::size_t i = 0; i < behindTarget[4]; ++i) {
                    const std::size_t d = behindTarget[i] >> 5;
                    const std::int32_t behind = behindTarget[i] & 31;
                    const auto part = static_cast<std::size_t>((node.Key >> (3 * behind)) & 7u);
                    const std::uint32_t shape = PartShape[part];
                    if (shape == NoShape || shape == Square) {
                        continue;
                    }
                    const std::int32_t corner = behind - PartOffset[part];
                    if (corner == movedLast && (backOfLast >> d & 1u) != 0) {
                        continue;
                    }
                    const std::uint32_t edge = tables.Slides[shape][static_cast<std::size_t>(corner)][d].Swept[1];
                    if ((edge & node.Busy) == 0 && std::countr_zero(edge) == target) {
                        Expand(next, node, corner, shape, d,
                               node.Busy & ~tables.Covers[shape][static_cast<std::size_t>(corner)]);
                    }
                }
            }
        }
        return -1;
    }

    std::vector<TNode>& nodes;

private:
    // Adds the states that the block's slides in one direction reach, with
    // the other blocks on the cells `others`; returns how far it may slide.
    [[gnu::always_inline]] std::int32_t Expand(std::size_t from, const TNode& node, std::int32_t corner,
                                               std::uint32_t shape, std::size_t d, std::uint32_t others)
    {
        const auto cell = static_cast<std::size_t>(corner);
        const TSlide& slide = tables.Slides[shape][cell][d];
        std::int32_t range = 0;
        while (range < slide.Range && (slide.Swept[static_cast<std::size_t>(range) + 1] & others) == 0) {
            ++range;
        }
        const TKey lifted = node.Key - tables.Parts[shape][cell];
        for (std::size_t k = 1; k <= static_cast<std::size_t>(range); ++k) {
            const std::int32_t to = slide.To[k];
            if (to < 0) {
                break; // off the board: only the landing slide goes there
            }
            const auto at = static_cast<std::size_t>(to);
            const TKey moved = lifted + tables.Parts[shape][at];
            if (seen.Insert(Seen(moved))) {
                nodes.push_back({moved, others | tables.Covers[shape][at], static_cast<std::int32_t>(from),
                                 static_cast<std::int16_t>(corner), static_cast<std::int16_t>(to),
                                 static_cast<std::int16_t>(shape == Square ? to : node.SquareAt),
                                 static_cast<std::uint8_t>(1u << (d ^ 1u))});
            }
        }
        return range;
    }

    // The key a state is remembered by.
    TKey Seen(TKey key) const { return symmetric ? std::min(key, Mirror(key)) : key; }

    const TTables& tables;
    TSeen& seen;
    bool symmetric;
};

} // namespace

std::optional<std::vector<TMove>> Solve(const TPosition& start)
{
    if (start.Won()) {
        return std::vector<TMove>{};
    }
    // The search knows blocks of the four sizes, all on the board, standing
    // where the map has them, and follows the one 2 x 2 block.
    auto tables = std::make_unique<TTables>();
    TKey key = 0;
    std::uint32_t occupied = 0;
    std::array<char, BoardCells> letterAt{};
    std::int32_t squares = 0;
    std::int32_t squareAt = 0;
    for (const TPiece& piece : start.Pieces()) {
        const TShape shape = ShapeOf(piece);
        const std::int32_t column = piece.Col - BoardLeft;
        const std::int32_t row = piece.Row - BoardTop;
        if (shape == NoShape || column < 0 || row < 0 || column + piece.CellsWide > BoardColumns ||
            row + piece.CellsHigh > BoardRows) {
            return std::nullopt;
        }
        const std::uint32_t cells = CellsMask(column, row, piece.CellsWide, piece.CellsHigh);
        for (std::int32_t i = 0; i < BoardCells; ++i) {
            if ((cells >> i & 1u) != 0 &&
                start.Map().Cell(i % BoardColumns + BoardLeft, i / BoardColumns + BoardTop) != piece.Letter()) {
                return std::nullopt;
            }
        }
        if ((occupied & cells) != 0) {
            return std::nullopt;
        }
        occupied |= cells;
        const std::int32_t cell = row * BoardColumns + column;
        key |= PartsOf(shape, cell);
        letterAt[static_cast<std::size_t>(cell)] = piece.Letter();
        if (shape == Square) {
            ++squares;
            squareAt = cell;
        }
    }
    if (squares != 1) {
        return std::nullopt;
    }

    // The walls and the strip of the position, with an empty board.
    TMap empty = start.Map();
    for (std::int32_t i = 0; i < BoardCells; ++i) {
        empty.PlaceBlock('S', i % BoardColumns + BoardLeft, i / BoardColumns + BoardTop, 1, 1);
    }
    BuildTables(empty, start.ExitFirst(), *tables);

    // Kept for the next search on this thread.
    thread_local std::vector<TNode> nodes;
    thread_local TSeen seen;
    bool symmetric = true;
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            symmetric = symmetric && empty.Cell(c, r) == empty.Cell(TMap::Columns - 1 - c, r);
        }
    }
    TSearch search(*tables, nodes, seen, key, occupied, squareAt, symmetric);
    TMove win;
    const std::int64_t last = search.Run(win);
    if (last < 0) {
        return std::nullopt;
    }
    return Path(search.nodes, static_cast<std::size_t>(last), letterAt, win);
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
