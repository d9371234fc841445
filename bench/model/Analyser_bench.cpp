// The time to find every position's fewest moves for each of the ten
// puzzles' sets of blocks and boards, and positions per second.

#include "model/Analyser.h"
#include "model/Puzzles.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AnalyseSet(benchmark::State& state)
{
    const TPuzzles puzzles;
    const auto set = BlockSetOf(puzzles.Puzzle(static_cast<std::int32_t>(state.range(0))));
    std::size_t positions = 0;
    std::size_t winnable = 0;
    std::int32_t largest = 0;
    for (auto _ : state) {
        const TAnalysis analysis(*set);
        positions = analysis.Positions();
        winnable = analysis.Winnable();
        largest = analysis.Largest();
        benchmark::DoNotOptimize(largest);
    }
    state.counters["positions"] = static_cast<double>(positions);
    state.counters["winnable"] = static_cast<double>(winnable);
    state.counters["largest"] = largest;
    state.counters["positions_per_s"] =
        benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyseSet)->DenseRange(1, TPuzzles::Count)->Unit(benchmark::kMillisecond);

} // namespace
