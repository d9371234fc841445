// Cost of the map operations of one grab and one release, and of a whole
// puzzle load as a game start does it.

#include "model/Board.h"
#include "model/Loader.h"
#include "model/Map.h"
#include "model/Puzzles.h"

#include <benchmark/benchmark.h>

namespace {

TDragContext Context()
{
    TDragContext context;
    context.shiftX = 136;
    context.shiftY = 129;
    return context;
}

// The four ranges a grab asks for, for every block of puzzle 10 in turn.
void MoveRange(benchmark::State& state)
{
    const TPuzzles puzzles;
    const TDragContext context = Context();
    TBoard board;
    TMap map;
    map.Clear();
    LoadPuzzle(puzzles.Puzzle(10), context, board, map);
    for (auto _ : state) {
        std::int32_t total = 0;
        for (const auto& block : board.Blocks) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                total += map.MoveRange(block->Letter(), direction, block->CellsWide, block->CellsHigh);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(board.Blocks.size()) * 4);
}
BENCHMARK(MoveRange);

// One block of puzzle 1 moved there and back: J left and right.
void MoveBlock(benchmark::State& state)
{
    const TPuzzles puzzles;
    const TDragContext context = Context();
    TBoard board;
    TMap map;
    map.Clear();
    LoadPuzzle(puzzles.Puzzle(1), context, board, map);
    for (auto _ : state) {
        map.MoveBlock('J', 'L', 1, 2, 1);
        map.MoveBlock('J', 'R', 1, 2, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MoveBlock);

// Clear and load into a fresh board record, pictures included.
void LoadPuzzleFresh(benchmark::State& state)
{
    const TPuzzles puzzles;
    const TDragContext context = Context();
    TMap map;
    const auto number = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        TBoard board;
        map.Clear();
        LoadPuzzle(puzzles.Puzzle(number), context, board, map);
        benchmark::DoNotOptimize(board.Blocks.data());
    }
}
BENCHMARK(LoadPuzzleFresh)->Arg(1)->Arg(10);

} // namespace
