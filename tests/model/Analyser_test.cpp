#include "PlainBoard.h"
#include "model/Analyser.h"
#include "model/Puzzles.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

struct TSetCase {
    const char* Name;
    TBlockSet Set;
};

// Every placement of the set's blocks, found shape by shape as rising
// combinations of cells (the analyser fills cells in reading order instead),
// each as five rows of letters with '.' for a free cell.
class TPlacements {
public:
    explicit TPlacements(const TBlockSet& set)
    {
        shapes.push_back({2, 2, 1});
        shapes.push_back({1, 2, set.Tall});
        shapes.push_back({2, 1, set.Wide});
        shapes.push_back({1, 1, set.Small});
        Place(0, 0, 0, std::string(20, '.'), 'A');
    }
    std::vector<std::string> Grids;

private:
    struct TShapeCount {
        std::int32_t Wide;
        std::int32_t High;
        std::int32_t Count;
    };

    void Place(std::size_t shape, std::int32_t placed, std::int32_t from, const std::string& grid, char letter)
    {
        if (shape == shapes.size()) {
            Grids.push_back(grid);
            return;
        }
        const TShapeCount& s = shapes[shape];
        if (placed == s.Count) {
            Place(shape + 1, 0, 0, grid, letter);
            return;
        }
        for (std::int32_t cell = from; cell < 20; ++cell) {
            const std::int32_t c = cell % 4;
            const std::int32_t r = cell / 4;
            if (c + s.Wide > 4 || r + s.High > 5) {
                continue;
            }
            std::string next = grid;
            bool fits = true;
            for (std::int32_t dc = 0; dc < s.Wide; ++dc) {
                for (std::int32_t dr = 0; dr < s.High; ++dr) {
                    char& at = next[static_cast<std::size_t>((r + dr) * 4 + c + dc)];
                    fits = fits && at == '.';
                    at = letter;
                }
            }
            if (fits) {
                Place(shape, placed + 1, cell + 1, next, static_cast<char>(letter + 1));
            }
        }
    }

    std::vector<TShapeCount> shapes;
};

std::vector<std::string> Rows(const std::string& grid)
{
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < 5; ++r) {
        rows.push_back(grid.substr(r * 4, 4));
    }
    return rows;
}

// Puzzle lines for a grid of letters and the set's exit.
std::vector<std::string> LinesOf(const std::string& grid, const TBlockSet& set)
{
    std::vector<std::string> lines;
    for (const auto& [letter, s] : ShapesOf(Rows(grid))) {
        lines.push_back(std::string(1, letter) + ' ' + std::to_string(s.Wide) + ' ' + std::to_string(s.High) + ' ' +
                        std::to_string(s.Column) + ' ' + std::to_string(s.Row));
    }
    lines.push_back(std::string("Z ") + set.ExitSide + ' ' + std::to_string(set.ExitFirst) + ' ' +
                    std::to_string(set.ExitLast));
    return lines;
}

// Counts, winnable, the largest fewest moves and the distribution from the
// plain rules, compared with the analysis; each position's fewest moves are
// compared too.
void ExpectAgreement(const TAnalysis& analysis, const std::vector<std::string>& grids,
                     const std::vector<std::int32_t>& plainFewest)
{
    ASSERT_EQ(analysis.Positions(), grids.size());
    std::vector<std::size_t> distribution(1, 0);
    std::size_t winnable = 0;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const auto found = analysis.FewestOf(LinesOf(grids[i], analysis.Set()));
        ASSERT_TRUE(found.has_value()) << grids[i];
        const std::int32_t expected = std::max(plainFewest[i], 0);
        ASSERT_EQ(*found, expected) << grids[i];
        if (expected > 0) {
            ++winnable;
            distribution.resize(std::max(distribution.size(), static_cast<std::size_t>(expected) + 1), 0);
            ++distribution[static_cast<std::size_t>(expected)];
        }
    }
    EXPECT_EQ(analysis.Winnable(), winnable);
    EXPECT_EQ(analysis.Distribution(), distribution);
    EXPECT_EQ(analysis.Largest(), static_cast<std::int32_t>(distribution.size()) - 1);
    // Every position the analysis reports is one of the plain placements
    // and needs what the analysis says.
    for (std::size_t i = 0; i < analysis.Positions(); ++i) {
        const auto lines = analysis.Lines(i);
        ASSERT_EQ(analysis.FewestOf(lines), analysis.Fewest(i));
    }
}

TEST(AnalyserCounts, SmallSetsAgreeWithAForwardSearchFromEachPosition)
{
    const TSetCase cases[] = {
        {"2 x 2 alone, exit up", {0, 0, 0, 'U', 1, 2}},
        {"one small, exit down at the left edge", {1, 0, 0, 'D', 0, 1}},
        {"a small and a tall, exit left", {1, 1, 0, 'L', 2, 3}},
        {"a wide, exit right", {0, 0, 1, 'R', 3, 4}},
    };
    for (const auto& [name, set] : cases) {
        SCOPED_TRACE(name);
        const TPlacements placements(set);
        std::vector<std::int32_t> plain;
        for (const std::string& grid : placements.Grids) {
            plain.push_back(TPlainBoard(Rows(grid), set.ExitSide, set.ExitFirst, 1).FewestMoves());
        }
        ExpectAgreement(TAnalysis(set), placements.Grids, plain);
    }
}

// Fewest moves for every placement at once from the plain rules: a position
// next to the win needs 1, any other 1 more than its best neighbour, repeated
// until nothing changes.
std::vector<std::int32_t> RelaxedFewest(const std::vector<std::string>& grids, const TBlockSet& set)
{
    const TPlainBoard rules(Rows(grids.front()), set.ExitSide, set.ExitFirst, 1);
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        index.emplace(rules.Key(grids[i]), i);
    }
    constexpr std::int32_t Unknown = 1 << 20;
    std::vector<std::int32_t> fewest(grids.size(), Unknown);
    std::vector<std::vector<std::size_t>> next(grids.size());
    for (std::size_t i = 0; i < grids.size(); ++i) {
        if (rules.CanLeave(grids[i])) {
            fewest[i] = 1;
        }
        for (const std::string& after : TPlainBoard::Successors(grids[i])) {
            next[i].push_back(index.at(rules.Key(after)));
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < grids.size(); ++i) {
            for (const std::size_t j : next[i]) {
                if (fewest[j] + 1 < fewest[i]) {
                    fewest[i] = fewest[j] + 1;
                    changed = true;
                }
            }
        }
    }
    for (std::int32_t& f : fewest) {
        f = f == Unknown ? -1 : f;
    }
    return fewest;
}

TEST(AnalyserCounts, TwoOfTheCatalogueSetsAndARoomySetAgreeWithThePlainRulesEverywhere)
{
    // With many free cells the longest slides decide.
    {
        const TBlockSet roomy{2, 1, 0, 'L', 2, 3};
        const TPlacements placements(roomy);
        ExpectAgreement(TAnalysis(roomy), placements.Grids, RelaxedFewest(placements.Grids, roomy));
    }
    // Puzzles 6 and 10 share their blocks but open the wall on different sides.
    const TPuzzles puzzles;
    for (const std::int32_t number : {6, 10}) {
        SCOPED_TRACE("puzzle " + std::to_string(number));
        const auto set = BlockSetOf(puzzles.Puzzle(number));
        ASSERT_TRUE(set.has_value());
        const TPlacements placements(*set);
        ExpectAgreement(TAnalysis(*set), placements.Grids, RelaxedFewest(placements.Grids, *set));
    }
}

TEST(AnalyserCounts, SmallestSetsByHand)
{
    // The 2 x 2 block has 3 x 4 places; one small block then has the 16
    // other cells. Alone under an opening above columns 1-2, it leaves in
    // one slide from rows 0 and 1 of column 1 (a slide of at most four
    // cells reaches the strip's far end); in two from the rest of column 1
    // and from rows 0-1 of the other columns; in three from rows 2-3 there.
    const TAnalysis alone({0, 0, 0, 'U', 1, 2});
    EXPECT_EQ(alone.Positions(), 12u);
    EXPECT_EQ(alone.Winnable(), 12u);
    const std::vector<std::size_t> aloneDistribution = {0, 2, 6, 4};
    EXPECT_EQ(alone.Distribution(), aloneDistribution);
    const TAnalysis withOne({1, 0, 0, 'U', 1, 2});
    EXPECT_EQ(withOne.Positions(), 192u);
}

TEST(AnalyserCounts, CataloguePuzzlesNeedWhatTheSolverFinds)
{
    const TPuzzles puzzles;
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        SCOPED_TRACE("puzzle " + std::to_string(n));
        const auto set = BlockSetOf(puzzles.Puzzle(n));
        ASSERT_TRUE(set.has_value());
        const TAnalysis analysis(*set);
        const auto solution = Solve(puzzles.Puzzle(n));
        ASSERT_TRUE(solution.has_value());
        EXPECT_EQ(analysis.FewestOf(puzzles.Puzzle(n)), static_cast<std::int32_t>(solution->size()));
        // The hardest positions need what they are said to, found forward.
        for (const std::size_t i : analysis.PositionsNeeding(analysis.Largest(), 2)) {
            const auto hardest = Solve(analysis.Lines(i));
            ASSERT_TRUE(hardest.has_value());
            EXPECT_EQ(static_cast<std::int32_t>(hardest->size()), analysis.Largest());
        }
    }
}

TEST(AnalyserSets, WhatCanBeAnalysed)
{
    const struct {
        const char* Name;
        std::vector<std::string> Lines;
        std::optional<TBlockSet> Expected;
    } cases[] = {
        {"puzzle 1's blocks", TPuzzles().Puzzle(1), TBlockSet{4, 2, 3, 'U', 1, 2}},
        {"no 2 x 2 block", {"A 1 1 0 0", "Z U 1 2"}, std::nullopt},
        {"two 2 x 2 blocks", {"A 2 2 0 0", "B 2 2 2 0", "Z U 1 2"}, std::nullopt},
        {"a 3 x 1 block", {"A 2 2 0 0", "B 3 1 0 4", "Z U 1 2"}, std::nullopt},
        {"no exit line", {"A 2 2 0 0"}, std::nullopt},
        {"an exit past the side", {"A 2 2 0 0", "Z U 3 4"}, std::nullopt},
        {"a field that is no number", {"A 2 x 0 0", "Z U 1 2"}, std::nullopt},
        {"more blocks than the board holds", {"A 2 2 0 0", "B 1 2 0 0", "C 1 2 0 0", "D 1 2 0 0", "E 1 2 0 0",
                                               "F 1 2 0 0", "G 1 2 0 0", "H 1 2 0 0", "I 1 2 0 0", "J 1 2 0 0", "Z U 1 2"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockSetOf(c.Lines), c.Expected) << c.Name;
    }
}

} // namespace
