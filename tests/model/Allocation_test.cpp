// Counts every allocation of the test program, to show that the map's
// operations allocate nothing.

#include "ModelSupport.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::int64_t> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(MapAllocations, CounterSeesAnAllocation)
{
    const std::int64_t before = allocations.load();
    auto* box = new std::int32_t(5);
    const std::int64_t after = allocations.load();
    delete box;
    EXPECT_EQ(after - before, 1);
}

TEST(MapAllocations, MapOperationsAllocateNothing)
{
    const TLoadedPuzzle puzzle(1);
    TMap map;
    const std::int64_t before = allocations.load();
    std::int32_t total = 0;
    for (std::int32_t round = 0; round < 3; ++round) {
        map.Clear();
        map.PlaceBlock('A', 4, 4, 1, 2);
        map.PlaceBlock('F', 5, 5, 2, 2);
        map.PlaceBlock('B', 6, 4, 2, 1);
        map.MarkExit('U', 1, 2);
        map.MarkExit('R', 3, 2);
        map.OpenBoard();
        for (const char letter : {'A', 'B', 'F', 'Q'}) {
            for (const char direction : {'L', 'R', 'U', 'D'}) {
                total += map.MoveRange(letter, direction, letter == 'F' ? 2 : 1, letter == 'B' ? 1 : 2);
            }
        }
        map.MoveBlock('A', 'D', 2, 1, 2);
        map.MoveBlock('F', 'U', 1, 2, 2);
        map.MoveBlock('Q', 'L', 1, 1, 1);
        total += map.MoveRange('F', 'U', 2, 2);
    }
    const std::int64_t after = allocations.load();
    EXPECT_EQ(after - before, 0);
    // The calls did real work: the square reached the strip's reach.
    EXPECT_GT(total, 0);
    EXPECT_EQ(map.Cell(5, 4), 'F');
}

// The solver visits some 24,000 states for puzzle 10; what it allocates must
// not grow with them. The first solve on a thread sizes the tables it keeps.
TEST(SolverAllocations, NothingPerState)
{
    const TPuzzles catalogue;
    const TPosition start = TPosition::FromLines(catalogue.Puzzle(10));
    ASSERT_EQ(Solve(start)->size(), 91u);
    const std::int64_t before = allocations.load();
    const auto moves = Solve(start);
    const std::int64_t after = allocations.load();
    ASSERT_TRUE(moves.has_value());
    EXPECT_EQ(moves->size(), 91u);
    EXPECT_LT(after - before, 64);
}

} // namespace
