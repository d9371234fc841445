// Cost of the map operations of one grab and one release, and of reading a
// puzzle's lines as a game start does it.

#include "model/Loader.h"
#include "model/Map.h"
#include "model/Puzzles.h"

#include <benchmark/benchmark.h>

namespace {

// The four ranges a grab asks for, for every block of puzzle 10 in turn.
void MoveRange(benchmark::State& state)
{
    const TPuzzles puzzles;
    TPuzzleLayout layout;
    TMap map;
    map.Clear();
    ReadPuzzle(puzzles.Puzzle(10), layout, map);
    for (auto _ : state) {
        std::int32_t total = 0;
        for (const auto& block : layout.Pieces) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                total += map.MoveRange(block.Letter(), direction, block.CellsWide, block.CellsHigh);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(layout.Pieces.size()) * 4);
}
BENCHMARK(MoveRange);

// One block of puzzle 1 moved there and back: J left and right.
void MoveBlock(benchmark::State& state)
{
    const TPuzzles puzzles;
    TPuzzleLayout layout;
    TMap map;
    map.Clear();
    ReadPuzzle(puzzles.Puzzle(1), layout, map);
    for (auto _ : state) {
        map.MoveBlock('J', 'L', 1, 2, 1);
        map.MoveBlock('J', 'R', 1, 2, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MoveBlock);

// Clear and read the lines into a fresh layout and the map.
void ReadPuzzleFresh(benchmark::State& state)
{
    const TPuzzles puzzles;
    TMap map;
    const auto number = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        TPuzzleLayout layout;
        map.Clear();
        ReadPuzzle(puzzles.Puzzle(number), layout, map);
        benchmark::DoNotOptimize(layout.Pieces.data());
    }
}
BENCHMARK(ReadPuzzleFresh)->Arg(1)->Arg(10);

} // namespace
