#pragma once
// A line chart of how many positions need how many moves, one line a set of
// blocks, as a standalone SVG picture.

#include <cstddef>
#include <string>
#include <vector>

struct TSeries {
    std::string Label;
    // Values[m]: positions that need m moves at the fewest.
    std::vector<std::size_t> Values;
};

std::string DistributionChart(const std::vector<TSeries>& series, const std::string& title);
