#pragma once
// The ranking as a web page and as JSON.

#include "RecordForm.h"

#include <string>
#include <string_view>
#include <vector>

struct TPuzzleRanking {
    std::int32_t Puzzle = 0;
    std::int32_t Optimum = 0;
    std::vector<TRecord> Records; // best first
};

std::string HtmlEscape(std::string_view text);

// "yyyymmddhhnnss" as "yyyy-mm-ddThh:nn:ss".
std::string IsoStamp(std::string_view stamp);

std::string RenderRankingHtml(const std::vector<TPuzzleRanking>& rankings);
std::string RenderRankingJson(const std::vector<TPuzzleRanking>& rankings);
