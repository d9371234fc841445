/*
 * Enumerates every placement of the set's blocks as a key of three bits per cell and indexes the
 * keys in an open-addressing table. It then fills each position's fewest moves by a breadth-first
 * sweep outward from the positions one slide from a win. All of it runs in the constructor;
 * afterwards Find, ForEachSlide, Lines and FewestOf only read the keys, slots and slide tables
 * built there.
 */
#include "model/Geometry.h"
#include "model/Analyser.h"

#include "model/Position.h"

#include <algorithm>
#include <bit>

using namespace SlideRules;

namespace {

constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;

// Multiplies the key, drops its low 24 bits and masks the result; the mask is the slot count minus
// one, so this picks a slot only because that count is a power of two.
std::size_t SlotOf(TKey key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 24) & mask;
}

// Fills the board in reading order: the first cell still open is left free
// or becomes the top-left cell of a block, so each position comes once.
void Enumerate(std::array<std::int32_t, ShapeCount>& left, std::int32_t freeLeft, std::uint32_t busy, TKey key,
               std::vector<TKey>& out)
{
    // busy marks cells left free as well as covered ones, and free cells plus block cells add up
    // to BoardCells, so a full mask means every block has been placed.
    if (busy == (1u << BoardCells) - 1) {
        out.push_back(key);
        return;
    }
    // The lowest zero bit is the first open cell in reading order, since a cell's bit is row times
    // BoardColumns plus column.
    const auto cell = static_cast<std::int32_t>(std::countr_one(busy));
    if (freeLeft > 0) {
        Enumerate(left, freeLeft - 1, busy | 1u << cell, key, out);
    }
    for (std::int32_t shape = Small; shape < ShapeCount; ++shape) {
        auto& count = left[static_cast<std::size_t>(shape)];
        const std::int32_t column = cell % BoardColumns;
        const std::int32_t row = cell / BoardColumns;
        if (count == 0 || column + ShapeWide(shape) > BoardColumns || row + ShapeHigh(shape) > BoardRows) {
            continue;
        }
        const std::uint32_t cells = CellsMask(column, row, ShapeWide(shape), ShapeHigh(shape));
        if ((cells & busy) != 0) {
            continue;
        }
        // The count is taken before the call and restored after it, so one array serves the whole
        // backtracking.
        --count;
        Enumerate(left, freeLeft, busy | cells, key | PartsOf(shape, cell), out);
        ++count;
    }
}

} // namespace

bool Valid(const TBlockSet& set)
{
    const bool across = set.ExitSide == 'U' || set.ExitSide == 'D';
    const bool along = set.ExitSide == 'L' || set.ExitSide == 'R';
    const std::int32_t sideLength = across ? 4 : 5;
    // The square takes 4 cells, a small one 1, and a tall or wide one 2: Small 3, Tall 2, Wide 2
    // needs 4 + 3 + 8 = 15 cells and counts 7 blocks.
    const bool counts = set.Small >= 0 && set.Tall >= 0 && set.Wide >= 0 && set.Small + set.Tall + set.Wide <= 9 &&
                        4 + set.Small + 2 * (set.Tall + set.Wide) <= BoardCells;
    return counts && (across || along) && set.ExitFirst >= 0 && set.ExitFirst <= set.ExitLast &&
           set.ExitLast < sideLength;
}

std::optional<TBlockSet> BlockSetOf(const std::vector<std::string>& lines)
{
    TPuzzleLayout layout;
    TMap map;
    map.Clear();
    try {
        ReadPuzzle(lines, layout, map);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
    TBlockSet set;
    set.ExitSide = layout.ExitSide;
    set.ExitFirst = layout.ExitFirst;
    set.ExitLast = layout.ExitLast;
    std::int32_t squares = 0;
    for (const TPiece& piece : layout.Pieces) {
        switch (ShapeOf(piece)) {
        case Small: ++set.Small; break;
        case Tall: ++set.Tall; break;
        case Wide: ++set.Wide; break;
        case Square: ++squares; break;
        default: return std::nullopt;
        }
    }
    // Exactly one 2 x 2 block is accepted, because the search takes a single one out.
    if (squares != 1 || !Valid(set)) {
        return std::nullopt;
    }
    return set;
}

TAnalysis::TAnalysis(const TBlockSet& set) : blockSet(set)
{
    // The tables come from a board holding only the opening, so they give each shape's reach from
    // each cell; ForEachSlide checks other blocks against the swept cells.
    TMap empty;
    empty.Clear();
    empty.MarkExit(set.ExitSide, set.ExitFirst, set.ExitLast);
    empty.OpenBoard();
    BuildTables(empty, set.ExitFirst, tables);

    // Counts by shape index: slot 0 is never read by Enumerate's loop, and the square counts one.
    std::array<std::int32_t, ShapeCount> left{0, set.Small, set.Tall, set.Wide, 1};
    const std::int32_t freeCells = BoardCells - 4 - set.Small - 2 * (set.Tall + set.Wide);
    Enumerate(left, freeCells, 0, 0, keys);

    // Twice the keys plus two, rounded up to a power of two, keeps the table at most half full, so
    // every probe meets an empty slot: 1000 keys give 2002, which rounds to 2048.
    slots.assign(std::bit_ceil(keys.size() * 2 + 2), NoIndex);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t at = SlotOf(keys[i], mask);
        while (slots[at] != NoIndex) {
            at = (at + 1) & mask;
        }
        slots[at] = static_cast<std::uint32_t>(i);
    }

    // A slide is taken back by the same slide the other way, so the
    // positions one move before a position are the ones one move after it.
    fewest.assign(keys.size(), 0);
    std::vector<std::uint32_t> frontier;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool wins = false;
        // A slide that takes the square out arrives as key 0, so one such slide makes the position
        // a 1-move win.
        ForEachSlide(keys[i], [&](TKey next) { wins = wins || next == 0; });
        if (wins) {
            fewest[i] = 1;
            frontier.push_back(static_cast<std::uint32_t>(i));
        }
    }
    distribution.assign(1, 0);
    std::vector<std::uint32_t> nextFrontier;
    for (std::uint16_t moves = 1; !frontier.empty(); ++moves) {
        distribution.push_back(frontier.size());
        winnable += frontier.size();
        nextFrontier.clear();
        for (const std::uint32_t i : frontier) {
            ForEachSlide(keys[i], [&](TKey next) {
                if (next == 0) {
                    return;
                }
                // Fewest 0 means not reached yet; since each sweep adds exactly one move, the
                // first count written is the smallest, and positions never reached keep 0.
                const auto j = static_cast<std::size_t>(Find(next));
                if (fewest[j] == 0) {
                    fewest[j] = static_cast<std::uint16_t>(moves + 1);
                    nextFrontier.push_back(static_cast<std::uint32_t>(j));
                }
            });
        }
        frontier.swap(nextFrontier);
    }
}

// Calls visit with the state after every slide from `key`, and with 0 for a
// slide that takes the 2 x 2 block out: no position has an empty board.
template <typename Visit> void TAnalysis::ForEachSlide(TKey key, Visit&& visit) const
{
    std::uint32_t busy = 0;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        busy |= (key >> (3 * cell) & 7u) != 0 ? 1u << cell : 0u;
    }
    bool squareSeen = false;
    for (std::uint32_t cells = busy; cells != 0; cells &= cells - 1) {
        const auto cell = static_cast<std::int32_t>(std::countr_zero(cells));
        const auto part = static_cast<std::size_t>(key >> (3 * cell) & 7u);
        if (PartOffset[part] != 0 || (part == SquareCell && squareSeen)) {
            continue; // not a block's top-left cell
        }
        // Only the first SquareCell cell in reading order is taken as the square's corner; later
        // cells with that code are skipped.
        squareSeen = squareSeen || part == SquareCell;
        const std::uint32_t shape = PartShape[part];
        const auto at = static_cast<std::size_t>(cell);
        // The block's own cells are left out so that it never blocks its own slide.
        const std::uint32_t others = busy & ~tables.Covers[shape][at];
        const TKey lifted = key - tables.Parts[shape][at];
        for (std::size_t d = 0; d < Directions.size(); ++d) {
            const TSlide& slide = tables.Slides[shape][at][d];
            // Each farther step is a separate one-move result; the loop stops at the first step
            // whose swept cells hit another block.
            for (std::size_t k = 1; k <= static_cast<std::size_t>(slide.Range) && (slide.Swept[k] & others) == 0;
                 ++k) {
                if (slide.To[k] >= 0) {
                    visit(lifted + tables.Parts[shape][static_cast<std::size_t>(slide.To[k])]);
                } else if (static_cast<std::int32_t>(k) == slide.WinDistance) {
                    visit(TKey{0});
                }
            }
        }
    }
}

std::int64_t TAnalysis::Find(TKey key) const
{
    const std::size_t mask = slots.size() - 1;
    // Linear probing until an empty slot; returns -1 when the key is not enumerated.
    for (std::size_t at = SlotOf(key, mask); slots[at] != NoIndex; at = (at + 1) & mask) {
        if (keys[slots[at]] == key) {
            return slots[at];
        }
    }
    return -1;
}

std::vector<std::string> TAnalysis::Lines(std::size_t i) const
{
    std::vector<std::string> lines;
    const TKey key = keys[i];
    bool squareSeen = false;
    for (std::int32_t cell = 0; cell < BoardCells; ++cell) {
        const auto part = static_cast<std::size_t>(key >> (3 * cell) & 7u);
        if (part == Free || PartOffset[part] != 0 || (part == SquareCell && squareSeen)) {
            continue;
        }
        squareSeen = squareSeen || part == SquareCell;
        const std::int32_t shape = PartShape[part];
        // The first corner found gets A, the next B, and so on; each line gives letter, width,
        // height, column and row within the board.
        const char letter = static_cast<char>('A' + lines.size());
        lines.push_back(std::string(1, letter) + ' ' + std::to_string(ShapeWide(shape)) + ' ' +
                        std::to_string(ShapeHigh(shape)) + ' ' + std::to_string(cell % BoardColumns) + ' ' +
                        std::to_string(cell / BoardColumns));
    }
    lines.push_back(std::string("Z ") + blockSet.ExitSide + ' ' + std::to_string(blockSet.ExitFirst) + ' ' +
                    std::to_string(blockSet.ExitLast));
    return lines;
}

std::optional<std::int32_t> TAnalysis::FewestOf(const std::vector<std::string>& lines) const
{
    // Lines with another block count or opening give nothing before any key is built.
    if (BlockSetOf(lines) != blockSet) {
        return std::nullopt;
    }
    const TPosition position = TPosition::FromLines(lines);
    TKey key = 0;
    std::uint32_t busy = 0;
    for (const TPiece& piece : position.Pieces()) {
        const std::uint32_t cells =
            CellsMask(piece.Col - BoardLeft, piece.Row - BoardTop, piece.CellsWide, piece.CellsHigh);
        // A piece off the board or overlapping an earlier one gives nothing rather than a wrong
        // key.
        if (OffBoard(piece) || (cells & busy) != 0) {
            return std::nullopt;
        }
        busy |= cells;
        key |= PartsOf(ShapeOf(piece), (piece.Row - BoardTop) * BoardColumns + piece.Col - BoardLeft);
    }
    const std::int64_t at = Find(key);
    if (at < 0) {
        return std::nullopt;
    }
    return fewest[static_cast<std::size_t>(at)];
}

std::vector<std::size_t> TAnalysis::PositionsNeeding(std::int32_t moves, std::size_t limit) const
{
    std::vector<std::size_t> found;
    // Scans in index order and stops at limit; moves 0 lists unwinnable positions, and limit 0
    // lists none.
    for (std::size_t i = 0; i < keys.size() && found.size() < limit; ++i) {
        if (fewest[i] == moves) {
            found.push_back(i);
        }
    }
    return found;
}
