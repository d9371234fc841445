#pragma once
// Packs made from analyses of the ten puzzles' sets of blocks.

#include "model/Analyser.h"
#include "model/Pack.h"

#include <cstdint>
#include <memory>
#include <vector>

// One analysis for each of the ten puzzles' sets of blocks and boards; puzzles
// that share a set and board share one analysis.
struct TCatalogueAnalyses {
    std::vector<std::shared_ptr<const TAnalysis>> ByPuzzle; // [number - 1]
};
TCatalogueAnalyses AnalyseCatalogue();

// For each of the ten puzzles, a position of its blocks and board that needs
// the most moves; puzzles sharing a set get different positions (not mirror
// images of each other).
TPack HardestPack(const TCatalogueAnalyses& analyses);

// `count` puzzles from easy to the hardest any of the sets holds, with
// fewest moves rising evenly.
TPack GradedPack(const TCatalogueAnalyses& analyses, std::int32_t count);
