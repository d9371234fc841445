#pragma once
// Every position of a set of blocks on the board, each with its fewest moves
// to the win. The search runs backward from the won positions: the positions
// one slide from a win first, then those one move from them, and so on, so
// one sweep answers for every position at once.

#include "model/SlideTables.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A set of blocks and the board they are played on: one 2 x 2 block beside
// the counted blocks, and the wall's opening as an exit line gives it.
struct TBlockSet {
    std::int32_t Small = 0; // 1 x 1
    std::int32_t Tall = 0;  // 1 wide, 2 high
    std::int32_t Wide = 0;  // 2 wide, 1 high
    char ExitSide = 'U';
    std::int32_t ExitFirst = 1;
    std::int32_t ExitLast = 2;
    bool operator==(const TBlockSet&) const = default;
};

// Whether the set can be analysed: at most ten blocks (letters A to J) that
// fit on the board, and an opening of the wall that lies along a side.
bool Valid(const TBlockSet& set);

// The blocks and the opening of a puzzle's lines; nothing when the lines do
// not load, or hold other than one 2 x 2 block and blocks of the other three
// sizes.
std::optional<TBlockSet> BlockSetOf(const std::vector<std::string>& lines);

class TAnalysis {
public:
    // Runs the whole analysis; the set must be Valid.
    explicit TAnalysis(const TBlockSet& set);

    const TBlockSet& Set() const { return blockSet; }
    // Positions with every block on the board.
    std::size_t Positions() const { return keys.size(); }
    std::size_t Winnable() const { return winnable; }
    // The largest fewest moves of any position that can be won.
    std::int32_t Largest() const { return static_cast<std::int32_t>(distribution.size()) - 1; }
    // distribution[m]: how many positions need m moves at the fewest; [0] is 0.
    const std::vector<std::size_t>& Distribution() const { return distribution; }

    // Position i (in no particular order) as puzzle lines: block lines with
    // letters A, B, ... in reading order of their top-left cells, then the
    // exit line.
    std::vector<std::string> Lines(std::size_t i) const;
    // Its fewest moves; 0 when it cannot be won.
    std::int32_t Fewest(std::size_t i) const { return fewest[i]; }
    // The fewest moves of the position the lines describe; nothing when it is
    // no position of this set and board.
    std::optional<std::int32_t> FewestOf(const std::vector<std::string>& lines) const;
    // The positions that need exactly m moves, up to `limit` of them.
    std::vector<std::size_t> PositionsNeeding(std::int32_t moves, std::size_t limit) const;

private:
    std::int64_t Find(SlideRules::TKey key) const;
    template <typename Visit> void ForEachSlide(SlideRules::TKey key, Visit&& visit) const;

    TBlockSet blockSet;
    SlideRules::TTables tables;
    std::vector<SlideRules::TKey> keys;
    std::vector<std::uint16_t> fewest;
    // Open addressing from a key to its index, at most half full.
    std::vector<std::uint32_t> slots;
    std::size_t winnable = 0;
    std::vector<std::size_t> distribution;
};
