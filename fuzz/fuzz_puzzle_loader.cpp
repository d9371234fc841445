// Arbitrary puzzle text through the line splitter and the loader into a map
// and a board, and then every slide the map allows. The map must never write
// outside its grid, whatever the lines say.

#include "model/Loader.h"
#include "model/Map.h"
#include "model/Position.h"

#include <array>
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

constexpr unsigned char Guard = 0xA5;

void CheckGuards(const TGuardedMap& guarded)
{
    static const auto pattern = [] {
        std::array<unsigned char, sizeof guarded.before> bytes{};
        bytes.fill(Guard);
        return bytes;
    }();
    if (std::memcmp(guarded.before, pattern.data(), pattern.size()) != 0 ||
        std::memcmp(guarded.after, pattern.data(), pattern.size()) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One line per newline, at most 64; the rest of the input is dropped.
    std::vector<std::string> lines;
    lines.reserve(64);
    const char* text = reinterpret_cast<const char*>(data);
    const char* const end = text + size;
    while (lines.size() < 64) {
        const void* found = std::memchr(text, '\n', static_cast<std::size_t>(end - text));
        const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
        lines.emplace_back(text, stop);
        if (found == nullptr || lines.size() == 64) {
            break;
        }
        text = stop + 1;
    }

    TGuardedMap guarded;
    std::memset(guarded.before, Guard, sizeof guarded.before);
    std::memset(guarded.after, Guard, sizeof guarded.after);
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
    // Whatever the map holds, a move the rules allow must be taken back to
    // exactly the map it started from.
    if (auto position = TPosition::FromMap(guarded.map)) {
        const TMap before = position->Map();
        const std::vector<TPiece> pieces = position->Pieces();
        for (const TPiece& piece : pieces) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                const std::int32_t range =
                    before.MoveRange(piece.Letter(), direction, piece.CellsWide, piece.CellsHigh);
                for (std::int32_t distance = 1; distance <= range; ++distance) {
                    const TMove move{piece.Letter(), direction, distance};
                    if (!position->Apply(move)) {
                        continue;
                    }
                    if (!position->TakeBack(move) ||
                        std::memcmp(&position->Map(), &before, sizeof before) != 0) {
                        std::abort();
                    }
                }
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
