/*
 * Reads, proves, writes and finds puzzle packs. ParsePack splits the text into drafts with their
 * line numbers and, once the whole text has parsed, runs Prove on each draft in order: it checks
 * each block and exit line, then has Solve confirm the puzzle is won in exactly its stated number
 * of moves. Each fault becomes an EPackError naming file and line, and ReadPacks keeps such
 * refusals as messages.
 */
#include "model/Pack.h"

#include "model/Loader.h"
#include "model/Position.h"
#include "model/Puzzles.h"
#include "model/Solver.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#ifndef MORVASK_PACKS_DIR
// A build may set the shipped folder; PackFolders still adds this default when it differs.
#define MORVASK_PACKS_DIR "/usr/share/morvask/packs"
#endif

namespace {

struct TSource {
    std::string File;
    std::int32_t Line = 0;
};

[[noreturn]] void Refuse(const std::string& file, std::int32_t line, const std::string& why)
{
    throw EPackError(file + ":" + std::to_string(line) + ": " + why);
}

std::string_view Trimmed(std::string_view text)
{
    // Spaces, tabs and carriage returns count as blank, so CRLF and all-blank lines reduce alike.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A puzzle as read, with the line numbers its messages name.
struct TDraft {
    TPackPuzzle Puzzle;
    // 0 means no fewest line yet, as line numbers count from 1; LineNumbers runs alongside
    // Puzzle.Lines.
    std::int32_t NameLine = 0;
    std::int32_t FewestLine = 0;
    std::vector<std::int32_t> LineNumbers;
};

void Prove(const TDraft& draft, const std::string& file)
{
    const std::string name = "puzzle \"" + draft.Puzzle.Name + "\"";
    if (draft.FewestLine == 0) {
        Refuse(file, draft.NameLine, name + " states no fewest moves");
    }
    std::set<char> letters;
    std::int32_t exits = 0;
    std::int32_t squares = 0;
    std::uint32_t covered = 0;
    for (std::size_t i = 0; i < draft.Puzzle.Lines.size(); ++i) {
        const std::int32_t at = draft.LineNumbers[i];
        const auto fields = SplitPuzzleLine(draft.Puzzle.Lines[i]);
        try {
            if (fields.size() == 5) {
                const char letter = fields[0].front();
                const std::int32_t wide = StrToInt(fields[1]);
                const std::int32_t high = StrToInt(fields[2]);
                // Board coordinates here, columns 0..3 and rows 0..4, before the loader adds 4.
                const std::int32_t column = StrToInt(fields[3]);
                const std::int32_t row = StrToInt(fields[4]);
                if (fields[0].size() != 1 || letter < 'A' || letter > 'J' || !letters.insert(letter).second) {
                    Refuse(file, at, "a block needs a letter of its own from A to J");
                }
                if (wide < 1 || wide > 2 || high < 1 || high > 2) {
                    Refuse(file, at, "a block is 1 or 2 cells wide and high");
                }
                if (column < 0 || row < 0 || column + wide > 4 || row + high > 5) {
                    Refuse(file, at, "the block lies off the 4 x 5 board");
                }
                std::uint32_t cells = 0;
                for (std::int32_t c = column; c < column + wide; ++c) {
                    for (std::int32_t r = row; r < row + high; ++r) {
                        // One bit per board cell, r * 4 + c: column 1, row 2 is bit 9, and a block
                        // sharing any bit with an earlier one overlaps it.
                        cells |= 1u << (r * 4 + c);
                    }
                }
                if ((cells & covered) != 0) {
                    Refuse(file, at, "the block overlaps another");
                }
                covered |= cells;
                squares += wide == 2 && high == 2 ? 1 : 0;
            } else if (fields.size() == 4) {
                const char side = fields[1].front();
                const std::int32_t first = StrToInt(fields[2]);
                const std::int32_t last = StrToInt(fields[3]);
                // Two cells along the top or bottom (4 cells) or a side (5 cells): "Z D 1 2"
                // passes, "Z U 3 4" is refused as 4 is past the last column.
                const std::int32_t length = side == 'U' || side == 'D' ? 4 : 5;
                if (fields[1].size() != 1 || std::string_view("UDLR").find(side) == std::string_view::npos) {
                    Refuse(file, at, "the exit's side is one of U, D, L, R");
                }
                if (first < 0 || last != first + 1 || last >= length) {
                    Refuse(file, at, "the opening is two cells along the side of the board");
                }
                ++exits;
            } else if (fields.size() == 1) {
                // A grade line only has to be a number.
                StrToInt(fields[0]);
            } else {
                // The loader would skip such a line; a pack refuses it.
                Refuse(file, at, "not a block, exit or grade line");
            }
        } catch (const EConvertError& error) {
            // A bad number is reported against its own line.
            Refuse(file, at, error.what());
        }
    }
    if (squares != 1) {
        Refuse(file, draft.NameLine, name + " needs exactly one 2 x 2 block");
    }
    if (exits != 1) {
        Refuse(file, draft.NameLine, name + " needs exactly one exit line");
    }
    // Solving comes only once the structure holds; the length of the returned move list is
    // compared with the stated count.
    const auto solution = Solve(draft.Puzzle.Lines);
    if (!solution) {
        Refuse(file, draft.NameLine, name + " cannot be won");
    }
    const auto fewest = static_cast<std::int32_t>(solution->size());
    if (fewest != draft.Puzzle.Fewest) {
        Refuse(file, draft.FewestLine,
               name + " states " + std::to_string(draft.Puzzle.Fewest) + " fewest moves, but it is won in " +
                   std::to_string(fewest));
    }
}

} // namespace

TPack ParsePack(std::string_view text, const std::string& file)
{
    TPack pack;
    std::vector<TDraft> drafts;
    std::set<std::string> names;
    std::int32_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // Every line is counted, blank and comment ones too, so messages match the file; the last
        // line needs no newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string_view keyword = line.substr(0, line.find_first_of(" \t"));
        const std::string_view rest = Trimmed(line.substr(keyword.size()));
        if (keyword == "pack") {
            // Accepted only while no title is set and no puzzle has begun.
            if (!pack.Title.empty() || !drafts.empty()) {
                Refuse(file, number, "the pack's title comes once, before its puzzles");
            }
            pack.Title = rest;
        } else if (keyword == "puzzle") {
            if (rest.empty() || !names.insert(std::string(rest)).second) {
                Refuse(file, number, "each puzzle needs a name of its own");
            }
            TDraft& draft = drafts.emplace_back();
            draft.Puzzle.Name = rest;
            draft.NameLine = number;
        } else if (drafts.empty()) {
            Refuse(file, number, "a puzzle begins with a line \"puzzle NAME\"");
        } else if (keyword == "fewest") {
            TDraft& draft = drafts.back();
            std::int32_t moves = 0;
            try {
                moves = StrToInt(rest);
            } catch (const EConvertError&) {
                moves = 0;
            }
            if (draft.FewestLine != 0 || moves < 1) {
                Refuse(file, number, "\"fewest\" gives a puzzle's fewest moves once, as a whole number from 1");
            }
            draft.Puzzle.Fewest = moves;
            draft.FewestLine = number;
        } else {
            // Puzzle lines are kept as written, less trailing carriage returns, for the loader to
            // split.
            drafts.back().Puzzle.Lines.emplace_back(raw.substr(0, raw.find_last_not_of('\r') + 1));
            drafts.back().LineNumbers.push_back(number);
        }
    }
    if (drafts.empty()) {
        // An empty pack names its last line.
        Refuse(file, number, "the pack holds no puzzle");
    }
    // A syntax fault anywhere is raised before any puzzle is proven, even one that cannot be won
    // earlier in the file.
    for (const TDraft& draft : drafts) {
        Prove(draft, file);
        pack.Puzzles.push_back(draft.Puzzle);
    }
    return pack;
}

TPack ReadPack(const std::filesystem::path& file)
{
    // Binary mode leaves carriage returns to ParsePack; a file that cannot be opened leaves the
    // stream failed and is refused.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        throw EPackError(file.string() + ": cannot be read");
    }
    return ParsePack(text.str(), file.string());
}

std::string PackText(const TPack& pack)
{
    std::string text = "pack " + pack.Title + "\n";
    for (const TPackPuzzle& puzzle : pack.Puzzles) {
        text += "\npuzzle " + puzzle.Name + "\nfewest " + std::to_string(puzzle.Fewest) + "\n";
        for (const std::string& line : puzzle.Lines) {
            text += line + "\n";
        }
    }
    return text;
}

std::vector<std::filesystem::path> PackFolders()
{
    std::vector<std::filesystem::path> folders{MORVASK_PACKS_DIR};
    if (folders.front() != "/usr/share/morvask/packs") {
        folders.emplace_back("/usr/share/morvask/packs");
    }
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
        folders.push_back(std::filesystem::path(dataHome) / "morvask" / "packs");
    } else if (home != nullptr && *home != '\0') {
        folders.push_back(std::filesystem::path(home) / ".local" / "share" / "morvask" / "packs");
    }
    return folders;
}

TPackShelf ReadPacks(const std::vector<std::filesystem::path>& folders)
{
    TPackShelf shelf;
    for (const auto& folder : folders) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // The error_code forms make a missing or unreadable folder yield no files instead of
        // throwing, and an error ends that folder's listing.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".pack" && it->is_regular_file(error)) {
                files.push_back(it->path());
            }
        }
        // Sorting fixes an order the directory listing leaves open.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            try {
                // Packs and Files grow together: a refused pack adds to neither, only its message
                // to Refused.
                shelf.Packs.push_back(ReadPack(file));
                shelf.Files.push_back(file);
            } catch (const EPackError& refusal) {
                shelf.Refused.emplace_back(refusal.what());
            }
        }
    }
    return shelf;
}
