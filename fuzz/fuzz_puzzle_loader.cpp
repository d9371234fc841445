// Arbitrary puzzle text through the line splitter and the loader into a map
// and a board, and then every slide the map allows. The map must never write
// outside its grid, whatever the lines say.

#include "model/Loader.h"
#include "model/Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Guard bytes on both sides of the map catch a write that leaves the grid.
struct TGuardedMap {
    unsigned char before[64];
    TMap map;
    unsigned char after[64];
};

void CheckGuards(const TGuardedMap& guarded)
{
    for (std::size_t i = 0; i < sizeof guarded.before; ++i) {
        if (guarded.before[i] != 0xA5 || guarded.after[i] != 0xA5) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size && lines.size() < 64; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(data[i]));
        }
    }
    lines.push_back(line);

    TGuardedMap guarded;
    std::memset(guarded.before, 0xA5, sizeof guarded.before);
    std::memset(guarded.after, 0xA5, sizeof guarded.after);
    guarded.map.Clear();
    TPuzzleLayout layout;
    try {
        ReadPuzzle(lines, layout, guarded.map);
    } catch (const EConvertError&) {
        // A field that is not a number ends the load; what was placed stays.
    }
    CheckGuards(guarded);

    for (const auto& block : layout.Pieces) {
        for (const char direction : {'L', 'R', 'U', 'D'}) {
            const std::int32_t range = guarded.map.MoveRange(block.Letter(), direction, block.CellsWide, block.CellsHigh);
            if (range < 0 || range > 4) {
                std::abort();
            }
            if (range > 0) {
                guarded.map.MoveBlock(block.Letter(), direction, range, block.CellsWide, block.CellsHigh);
            }
        }
    }
    // Moves with any distance, as a broken caller might make them.
    if (!layout.Pieces.empty() && size >= 2) {
        const auto& block = layout.Pieces.front();
        guarded.map.MoveBlock(block.Letter(), "LRUD"[data[0] % 4], static_cast<std::int8_t>(data[1]),
                              block.CellsWide, block.CellsHigh);
    }
    CheckGuards(guarded);
    return 0;
}
