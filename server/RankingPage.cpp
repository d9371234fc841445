/*
 * Renders the per-puzzle rankings two ways, as a complete HTML page and as JSON, from the same
 * TPuzzleRanking list and in its order. A record's rank is its position in its puzzle's list,
 * counted from 1. A record whose steps equal the puzzle's optimum is marked optimal in both forms.
 * Names and dates pass through HtmlEscape or JsonString before being written, and stamps through
 * IsoStamp.
 */
#include "RankingPage.h"

#include <cstdio>

namespace {

// PageHead runs from the doctype to the opening of main, and PageFoot closes main and the page.
// The puzzle sections are appended between the two.
constexpr std::string_view PageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Morvask records</title>
<style>
:root { --board: #c0dcc0; --ink: #1d2b1d; --line: #d6e4d6; --accent: #2f6f3f; }
* { box-sizing: border-box; }
body { margin: 0; font-family: system-ui, "DejaVu Sans", sans-serif; color: var(--ink); background: #f4f8f4; line-height: 1.4; }
header { background: var(--board); padding: 1.2rem 1rem; border-bottom: 3px solid var(--accent); }
header h1 { margin: 0 auto; max-width: 72rem; font-size: 1.6rem; }
header p { margin: .3rem auto 0; max-width: 72rem; }
main { max-width: 72rem; margin: 0 auto; padding: 1rem; display: grid; gap: 1rem; grid-template-columns: repeat(auto-fill, minmax(21rem, 1fr)); }
section { background: #fff; border: 1px solid var(--line); border-radius: .6rem; padding: .8rem 1rem 1rem; box-shadow: 0 1px 3px rgba(0,0,0,.06); }
h2 { margin: 0; font-size: 1.15rem; }
.optimum { margin: .1rem 0 .6rem; color: #556; font-size: .9rem; }
table { width: 100%; border-collapse: collapse; font-size: .95rem; }
th, td { padding: .3rem .35rem; text-align: left; border-bottom: 1px solid var(--line); vertical-align: top; }
th { font-size: .8rem; text-transform: uppercase; letter-spacing: .04em; color: #667; }
td.rank, td.moves { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
th.rank, th.moves { text-align: right; }
td.name { overflow-wrap: break-word; word-break: break-word; }
td.date { color: #556; font-size: .85rem; }
.badge { display: inline-block; margin-left: .3rem; padding: 0 .35rem; border-radius: .6rem; background: var(--accent); color: #fff; font-size: .7rem; vertical-align: middle; }
.empty { color: #667; font-style: italic; margin: .4rem 0 0; }
footer { max-width: 72rem; margin: 0 auto; padding: 0 1rem 1.5rem; font-size: .85rem; color: #667; }
a { color: var(--accent); }
@media (max-width: 30rem) { main { padding: .5rem; } section { padding: .6rem; } }
</style>
</head>
<body>
<header>
<h1>Morvask records</h1>
<p>The best ten solutions of every puzzle: fewest moves first, then the earliest.</p>
</header>
<main>
)";

constexpr std::string_view PageFoot = R"(</main>
<footer><a href="records.json">These records as JSON</a></footer>
</body>
</html>
)";

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            // Markup characters escaped too, so the text is safe wherever it is pasted.
            char escaped[8];
            // A byte below 0x100 gives four hex digits, so six characters plus the terminator fit
            // in eight.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// Single and double quotes are escaped too, so the result fits inside attribute values such as
// datetime as well as element text.
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A 14-character stamp is read by position as four year digits, then two each for month, day,
// hour, minute and second, and is rewritten as "YYYY-MM-DDThh:mm:ss". The characters themselves
// are not checked. A stamp of any other length is returned unchanged.
std::string IsoStamp(std::string_view stamp)
{
    if (stamp.size() != 14) {
        return std::string(stamp);
    }
    std::string out;
    out.append(stamp.substr(0, 4)).append("-").append(stamp.substr(4, 2)).append("-").append(stamp.substr(6, 2));
    out.append("T").append(stamp.substr(8, 2)).append(":").append(stamp.substr(10, 2)).append(":").append(stamp.substr(12, 2));
    return out;
}

std::string RenderRankingHtml(const std::vector<TPuzzleRanking>& rankings)
{
    std::string page(PageHead);
    for (const auto& ranking : rankings) {
        const std::string number = std::to_string(ranking.Puzzle);
        page += "<section id=\"puzzle-" + number + "\">\n<h2>Puzzle " + number + "</h2>\n";
        page += "<p class=\"optimum\">Fewest possible moves: " + std::to_string(ranking.Optimum) + "</p>\n";
        if (ranking.Records.empty()) {
            page += "<p class=\"empty\">No records yet.</p>\n</section>\n";
            continue;
        }
        page += "<table>\n<thead><tr><th class=\"rank\">#</th><th>Name</th><th class=\"moves\">Moves</th>"
                "<th>Date</th></tr></thead>\n<tbody>\n";
        std::int32_t rank = 0;
        for (const auto& record : ranking.Records) {
            // The visible date takes the first 10 characters and characters 11 to 15, which gives
            // the date and hh:mm separated by a space.
            const std::string iso = IsoStamp(record.Stamp);
            // Ranks follow list order, so records with equal steps still get different ranks.
            page += "<tr><td class=\"rank\">" + std::to_string(++rank) + "</td>";
            page += "<td class=\"name\">" + HtmlEscape(record.Name) + "</td>";
            page += "<td class=\"moves\">" + std::to_string(record.Steps);
            if (record.Steps == ranking.Optimum) {
                page += "<span class=\"badge\">optimal</span>";
            }
            page += "</td><td class=\"date\"><time datetime=\"" + HtmlEscape(iso) + "\">" +
                    HtmlEscape(iso.substr(0, 10) + " " + iso.substr(11, 5)) + "</time></td></tr>\n";
        }
        page += "</tbody>\n</table>\n</section>\n";
    }
    page += PageFoot;
    return page;
}

std::string RenderRankingJson(const std::vector<TPuzzleRanking>& rankings)
{
    std::string json = "{\"puzzles\":[";
    for (std::size_t p = 0; p < rankings.size(); ++p) {
        const auto& ranking = rankings[p];
        // A comma goes before every puzzle after the first, so none trails. An empty list gives
        // {"puzzles":[ followed by a newline and ]}.
        json += p == 0 ? "\n" : ",\n";
        json += "{\"puzzle\":" + std::to_string(ranking.Puzzle) + ",\"optimum\":" + std::to_string(ranking.Optimum) +
                ",\"records\":[";
        for (std::size_t r = 0; r < ranking.Records.size(); ++r) {
            const auto& record = ranking.Records[r];
            // Records use the same rule as puzzles: a separator before each one after the first.
            json += r == 0 ? "" : ",";
            json += "{\"rank\":" + std::to_string(r + 1) + ",\"name\":" + JsonString(record.Name) +
                    ",\"moves\":" + std::to_string(record.Steps) + ",\"date\":" + JsonString(IsoStamp(record.Stamp)) +
                    ",\"optimal\":" + (record.Steps == ranking.Optimum ? "true" : "false") + "}";
        }
        json += "]}";
    }
    json += "\n]}\n";
    return json;
}
