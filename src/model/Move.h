#pragma once
// A move as data: one slide of one block in one direction by whole cells.
// The game commits one per release that changes a block's cell; undo,
// hints, replays and the records server's checks are lists of them.

#include <cstdint>

struct TMove {
    char Letter = 0;
    // 'L', 'R', 'U' or 'D'; '?' for a release that left the block in its cell.
    char Direction = '?';
    std::int32_t Distance = 0;
    bool operator==(const TMove&) const = default;
};

// The same slide the other way: what takes a move back.
constexpr TMove Reverse(const TMove& move)
{
    char back = '?';
    switch (move.Direction) {
    case 'L': back = 'R'; break;
    case 'R': back = 'L'; break;
    case 'U': back = 'D'; break;
    case 'D': back = 'U'; break;
    default: break;
    }
    return {move.Letter, back, move.Distance};
}

// Column and row steps of one cell in a direction; (0, 0) for any other letter.
constexpr std::int32_t StepColumn(char direction)
{
    return direction == 'L' ? -1 : direction == 'R' ? 1 : 0;
}
constexpr std::int32_t StepRow(char direction)
{
    return direction == 'U' ? -1 : direction == 'D' ? 1 : 0;
}
