#include "Packing.h"

#include "model/Puzzles.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The board as a row-by-row string of block sizes, and its mirror image:
// positions that are one of these are one puzzle to a player.
std::string Shapes(const std::vector<std::string>& lines, bool mirrored)
{
    std::string board(20, '.');
    for (const std::string& line : lines) {
        const auto fields = SplitPuzzleLine(line);
        if (fields.size() != 5) {
            continue;
        }
        const std::int32_t wide = fields[1][0] - '0';
        const std::int32_t high = fields[2][0] - '0';
        const std::int32_t column = fields[3][0] - '0';
        const std::int32_t row = fields[4][0] - '0';
        for (std::int32_t c = column; c < column + wide; ++c) {
            for (std::int32_t r = row; r < row + high; ++r) {
                const std::int32_t shown = mirrored ? 3 - c : c;
                board[static_cast<std::size_t>(r) * 4 + static_cast<std::size_t>(shown)] = static_cast<char>('0' + wide * 3 + high);
            }
        }
    }
    return board;
}

class TUsed {
public:
    // True, and remembered, when neither the position nor its mirror image
    // was taken before.
    bool Take(const TAnalysis& analysis, std::size_t i)
    {
        const auto lines = analysis.Lines(i);
        const std::string& exit = lines.back();
        if (taken.contains(exit + Shapes(lines, false)) || taken.contains(exit + Shapes(lines, true))) {
            return false;
        }
        taken.insert(exit + Shapes(lines, false));
        return true;
    }

private:
    std::set<std::string> taken;
};

// The first position not taken yet that needs exactly `moves`; Positions()
// when there is none.
std::size_t Pick(const TAnalysis& analysis, std::int32_t moves, TUsed& used)
{
    for (const std::size_t i : analysis.PositionsNeeding(moves, analysis.Positions())) {
        if (used.Take(analysis, i)) {
            return i;
        }
    }
    return analysis.Positions();
}

} // namespace

TCatalogueAnalyses AnalyseCatalogue()
{
    const TPuzzles puzzles;
    TCatalogueAnalyses analyses;
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        const auto set = BlockSetOf(puzzles.Puzzle(n));
        std::shared_ptr<const TAnalysis> same;
        for (const auto& done : analyses.ByPuzzle) {
            if (done->Set() == *set) {
                same = done;
            }
        }
        analyses.ByPuzzle.push_back(same ? same : std::make_shared<const TAnalysis>(*set));
    }
    return analyses;
}

TPack HardestPack(const TCatalogueAnalyses& analyses)
{
    TPack pack;
    pack.Title = "Hardest positions";
    TUsed used;
    for (std::size_t n = 0; n < analyses.ByPuzzle.size(); ++n) {
        const TAnalysis& analysis = *analyses.ByPuzzle[n];
        // Where two puzzles share a set, the second may need to step down.
        for (std::int32_t moves = analysis.Largest(); moves > 0; --moves) {
            const std::size_t i = Pick(analysis, moves, used);
            if (i < analysis.Positions()) {
                pack.Puzzles.push_back({"Blocks of puzzle " + std::to_string(n + 1), moves, analysis.Lines(i)});
                break;
            }
        }
    }
    return pack;
}

TPack GradedPack(const TCatalogueAnalyses& analyses, std::int32_t count)
{
    TPack pack;
    pack.Title = "From easy to hardest";
    std::int32_t hardest = 0;
    for (const auto& analysis : analyses.ByPuzzle) {
        hardest = std::max(hardest, analysis->Largest());
    }
    constexpr std::int32_t Easiest = 4;
    TUsed used;
    for (std::int32_t step = 0; step < count; ++step) {
        const std::int32_t moves = Easiest + (hardest - Easiest) * step / std::max(count - 1, 1);
        // Turn about through the ten sets, taking the first that has a
        // position of that length not used yet.
        for (std::size_t k = 0; k < analyses.ByPuzzle.size(); ++k) {
            const TAnalysis& analysis =
                *analyses.ByPuzzle[(static_cast<std::size_t>(step) + k) % analyses.ByPuzzle.size()];
            const std::size_t i = moves <= analysis.Largest() ? Pick(analysis, moves, used) : analysis.Positions();
            if (i < analysis.Positions()) {
                pack.Puzzles.push_back({"Step " + std::to_string(step + 1), moves, analysis.Lines(i)});
                break;
            }
        }
    }
    return pack;
}
