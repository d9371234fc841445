// How long the solver takes: the ten puzzles from their starts, and positions
// reached by random play, the kind a player asks "what next?" from.

#include "model/Position.h"
#include "model/Solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

namespace {

void SolveAllTen(benchmark::State& state)
{
    const TPuzzles puzzles;
    std::size_t moves = 0;
    for (auto _ : state) {
        moves = 0;
        for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
            moves += SolvePuzzle(puzzles, n).size();
        }
        benchmark::DoNotOptimize(moves);
    }
    state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(SolveAllTen)->Unit(benchmark::kMillisecond);

// Positions met on a random walk of legal moves that never wins, one every
// few moves, from the start of the puzzle.
std::vector<TPosition> Reachable(std::int32_t number, std::size_t count)
{
    const TPuzzles puzzles;
    TPosition position = TPosition::FromLines(puzzles.Puzzle(number));
    std::mt19937 random(static_cast<std::uint32_t>(number));
    std::vector<TPosition> found;
    while (found.size() < count) {
        std::vector<TMove> legal = MovesShortOfTheWin(position);
        const std::size_t steps = 1 + random() % 12;
        for (std::size_t i = 0; i < steps && !legal.empty(); ++i) {
            position.Apply(legal[random() % legal.size()]);
            legal = MovesShortOfTheWin(position);
        }
        found.push_back(position);
    }
    return found;
}

// Processor time of this thread in milliseconds: on a machine shared with
// other work, wall time would mostly measure the others.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Every sampled position of one puzzle solved once per iteration. Beside
// the mean, the slowest position: each position's best of five solves, so
// that a moment in which the machine ran something else does not count as
// the solver's.
void SolveReachable(benchmark::State& state)
{
    const auto number = static_cast<std::int32_t>(state.range(0));
    const std::vector<TPosition> positions = Reachable(number, 100);
    std::vector<double> best(positions.size(), 1e9);
    double total = 0;
    std::size_t solves = 0;
    std::size_t longest = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const double begin = ThreadMilliseconds();
            const auto moves = Solve(positions[i]);
            const double took = ThreadMilliseconds() - begin;
            best[i] = std::min(best[i], took);
            total += took;
            ++solves;
            longest = std::max(longest, moves ? moves->size() : 0);
            benchmark::DoNotOptimize(moves);
        }
    }
    state.counters["mean_ms"] = total / static_cast<double>(solves);
    state.counters["slowest_ms"] = *std::max_element(best.begin(), best.end());
    state.counters["longest"] = static_cast<double>(longest);
}
BENCHMARK(SolveReachable)->DenseRange(1, 10)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
