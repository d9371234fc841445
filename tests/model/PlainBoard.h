#pragma once
// A second, plain statement of the rules for tests to check the searches
// against: a 4 x 5 grid of letters, searched with strings.

#include "ModelSupport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// An independent count of the fewest moves, on a plain 4 x 5 grid of letters
// with its own slide rules: a block slides one way over free cells for one or
// more cells in one move; the game is won by the move that takes the 2 x 2
// block past the board's edge through the opening.
class TPlainBoard {
public:
    // With a free line limit, the 2 x 2 block leaves only with at most that
    // many free lines between it and the opening: the slide that takes it
    // to the strip's far end is then at most four cells.
    TPlainBoard(const std::vector<std::string>& rows, char side, std::int32_t first, std::int32_t freeLines = 5)
        : exitSide(side), exitFirst(first), freeLineLimit(freeLines)
    {
        for (const auto& row : rows) {
            cells += row;
        }
        for (const auto& [letter, s] : ShapesOf(rows)) {
            if (s.Wide == 2 && s.High == 2) {
                square = letter;
            }
            sizes[static_cast<unsigned char>(letter)] = static_cast<char>('0' + s.Wide * 3 + s.High);
        }
    }

    std::int32_t FewestMoves() const
    {
        std::unordered_set<std::string> seen{Key(cells)};
        std::deque<std::pair<std::string, std::int32_t>> queue{{cells, 0}};
        while (!queue.empty()) {
            const auto [grid, depth] = queue.front();
            queue.pop_front();
            if (CanLeave(grid)) {
                return depth + 1;
            }
            for (const std::string& next : Successors(grid)) {
                if (seen.insert(Key(next)).second) {
                    queue.emplace_back(next, depth + 1);
                }
            }
        }
        return -1;
    }

    static char At(const std::string& grid, std::int32_t c, std::int32_t r)
    {
        return c < 0 || c > 3 || r < 0 || r > 4 ? '#' : grid[static_cast<std::size_t>(r * 4 + c)];
    }

    // Equal-sized blocks are interchangeable for the count.
    std::string Key(std::string grid) const
    {
        for (char& c : grid) {
            if (c != '.') {
                c = sizes[static_cast<unsigned char>(c)];
            }
        }
        return grid;
    }

    // The 2 x 2 block stands at the opening with free cells up to the edge.
    bool CanLeave(const std::string& grid) const
    {
        const auto cellsOf = [&](char letter) {
            std::vector<std::pair<std::int32_t, std::int32_t>> found;
            for (std::int32_t i = 0; i < 20; ++i) {
                if (grid[static_cast<std::size_t>(i)] == letter) {
                    found.emplace_back(i % 4, i / 4);
                }
            }
            return found;
        };
        const auto s = cellsOf(square);
        const std::int32_t c = s.front().first;
        const std::int32_t r = s.front().second;
        const bool horizontal = exitSide == 'L' || exitSide == 'R';
        if ((horizontal ? r : c) != exitFirst) {
            return false;
        }
        const std::int32_t dc = exitSide == 'L' ? -1 : exitSide == 'R' ? 1 : 0;
        const std::int32_t dr = exitSide == 'U' ? -1 : exitSide == 'D' ? 1 : 0;
        // Walk from the leading edge of the square to the board's edge.
        std::int32_t lc = dc > 0 ? c + 1 : c;
        std::int32_t lr = dr > 0 ? r + 1 : r;
        for (std::int32_t lines = 0;; ++lines) {
            lc += dc;
            lr += dr;
            if (At(grid, lc, lr) == '#') {
                return lines <= freeLineLimit;
            }
            const char a = At(grid, lc, lr);
            const char b = horizontal ? At(grid, lc, lr + 1) : At(grid, lc + 1, lr);
            if (a != '.' || b != '.') {
                return false;
            }
        }
    }

    // Every position one slide away: each block, each way, each distance.
    static std::vector<std::string> Successors(const std::string& grid)
    {
        std::vector<std::string> result;
        for (char letter = 'A'; letter <= 'J'; ++letter) {
            std::vector<std::int32_t> own;
            for (std::int32_t i = 0; i < 20; ++i) {
                if (grid[static_cast<std::size_t>(i)] == letter) {
                    own.push_back(i);
                }
            }
            // A slide goes at most two cells along a block's length (or for a
            // 1 x 1 block), one across it, four for the 2 x 2 block: more
            // only matters on a board with more than two free cells.
            const bool tall = own.size() == 2 && own[1] - own[0] == 4;
            const bool wide = own.size() == 2 && own[1] - own[0] == 1;
            for (const auto& [dc, dr] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                const std::int32_t longest = own.size() == 4 ? 4 : (tall && dc != 0) || (wide && dr != 0) ? 1 : 2;
                for (std::int32_t k = 1; k <= longest; ++k) {
                    bool fits = true;
                    for (const std::int32_t i : own) {
                        const char there = At(grid, i % 4 + dc * k, i / 4 + dr * k);
                        fits = fits && (there == '.' || there == letter);
                    }
                    if (!fits || own.empty()) {
                        break;
                    }
                    std::string next = grid;
                    for (const std::int32_t i : own) {
                        next[static_cast<std::size_t>(i)] = '.';
                    }
                    for (const std::int32_t i : own) {
                        next[static_cast<std::size_t>((i / 4 + dr * k) * 4 + i % 4 + dc * k)] = letter;
                    }
                    result.push_back(next);
                }
            }
        }
        return result;
    }

private:
    std::string cells;
    char exitSide;
    std::int32_t exitFirst;
    std::int32_t freeLineLimit;
    char square = 0;
    std::array<char, 128> sizes{};
};

