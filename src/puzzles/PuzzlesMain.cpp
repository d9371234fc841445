// morvask-puzzles: every position of a set of blocks known, and packs of
// puzzles with proven fewest moves made from them.

#include "Chart.h"
#include "Packing.h"

#include "model/Analyser.h"
#include "model/Loader.h"
#include "model/Pack.h"
#include "model/Puzzles.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed to stderr with status 2 for arguments that do not fit, and to stdout with status 0 for
// --help or -h.
constexpr const char* Usage =
    "Usage: morvask-puzzles COMMAND [ARGUMENTS]\n"
    "\n"
    "  analyse [NUMBER...]        the sets of blocks of the built-in puzzles (all ten\n"
    "                             when no number is given): positions, how many can be\n"
    "                             won, the largest fewest moves, the time taken\n"
    "  analyse --lines FILE       the set of blocks and the board of the puzzle lines\n"
    "                             in FILE (block lines and an exit line)\n"
    "      --distribution         also how many positions need each number of moves\n"
    "      --hardest N            also up to N positions that need the most moves\n"
    "  hardest FILE               write a pack of the hardest position of each of the\n"
    "                             ten puzzles' sets of blocks\n"
    "  graded FILE [COUNT]        write a pack of COUNT puzzles (20) from easy to the\n"
    "                             hardest of all the sets\n"
    "  chart FILE                 write an SVG chart of the fewest moves of every\n"
    "                             position, a line for each set of blocks\n"
    "  check FILE...              read packs and prove every puzzle in them\n";

// Returns 2, the same status as a usage error, so a caller can write return Fail(...).
int Fail(const std::string& message)
{
    std::cerr << "morvask-puzzles: " << message << '\n';
    return 2;
}

std::string SetName(const TBlockSet& set)
{
    std::ostringstream name;
    name << set.Small << " small, " << set.Tall << " tall, " << set.Wide << " wide, exit " << set.ExitSide << ' '
         << set.ExitFirst << '-' << set.ExitLast;
    return name.str();
}

// The board drawn with letters, '.' for a free cell.
std::vector<std::string> Picture(const std::vector<std::string>& lines)
{
    // The board is 4 cells wide and 5 high. Each block line paints its cells with the first
    // character of its first field. Lines without five fields, such as the exit line, are passed
    // over.
    std::vector<std::string> rows(5, "....");
    for (const std::string& line : lines) {
        const auto fields = SplitPuzzleLine(line);
        if (fields.size() != 5) {
            continue;
        }
        const std::int32_t wide = StrToInt(fields[1]);
        const std::int32_t high = StrToInt(fields[2]);
        const std::int32_t column = StrToInt(fields[3]);
        const std::int32_t row = StrToInt(fields[4]);
        for (std::int32_t r = row; r < row + high; ++r) {
            for (std::int32_t c = column; c < column + wide; ++c) {
                rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = fields[0][0];
            }
        }
    }
    return rows;
}

// Prints one summary line, with the analysis time given in milliseconds to one decimal. With
// distribution set, it also prints the count for each move number from 1 up to Largest, then the
// positions that cannot be won (Positions minus Winnable). After that it draws up to `hardest` of
// the positions that need the most moves.
void Report(const std::string& heading, const TAnalysis& analysis, double seconds, bool distribution,
            std::size_t hardest)
{
    std::cout << heading << " (" << SetName(analysis.Set()) << "): " << analysis.Positions() << " positions, "
              << analysis.Winnable() << " can be won, the most need " << analysis.Largest() << " moves; "
              << std::fixed << std::setprecision(1) << seconds * 1000 << " ms\n";
    if (distribution) {
        for (std::int32_t m = 1; m <= analysis.Largest(); ++m) {
            std::cout << "  " << std::setw(3) << m << " moves: " << analysis.Distribution()[static_cast<std::size_t>(m)]
                      << '\n';
        }
        std::cout << "  cannot be won: " << analysis.Positions() - analysis.Winnable() << '\n';
    }
    for (const std::size_t i : analysis.PositionsNeeding(analysis.Largest(), hardest)) {
        std::cout << "  " << analysis.Largest() << " moves:\n";
        for (const std::string& row : Picture(analysis.Lines(i))) {
            std::cout << "    " << row << '\n';
        }
    }
}

// Options may come in any order among the numbers. A --hardest or --lines given as the last
// argument has no value to take, so it falls through and is read as a puzzle number.
int Analyse(const std::vector<std::string>& args)
{
    bool distribution = false;
    std::size_t hardest = 0;
    std::string linesFile;
    std::vector<std::int32_t> numbers;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--distribution") {
                distribution = true;
            } else if (args[i] == "--hardest" && i + 1 < args.size()) {
                // A negative count is raised to 0, which asks for no pictures.
                hardest = static_cast<std::size_t>(std::max(StrToInt(args[++i]), 0));
            } else if (args[i] == "--lines" && i + 1 < args.size()) {
                linesFile = args[++i];
            } else {
                const std::int32_t number = StrToInt(args[i]);
                // A number out of range ends the command before any analysis starts.
                if (number < 1 || number > TPuzzles::Count) {
                    return Fail("there is no puzzle " + args[i]);
                }
                numbers.push_back(number);
            }
        }
    } catch (const EConvertError&) {
        std::cerr << Usage;
        return 2;
    }
    // Only the building of TAnalysis is timed; the printing in Report is not.
    const auto timed = [&](const std::string& heading, const TBlockSet& set) {
        const auto begin = std::chrono::steady_clock::now();
        const TAnalysis analysis(set);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        Report(heading, analysis, took.count(), distribution, hardest);
    };
    // --lines takes precedence over everything else: any puzzle numbers given with it are ignored.
    if (!linesFile.empty()) {
        std::ifstream in(linesFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // The loop stops at end of file or on an error. If eof is not set, reading failed, and
        // that includes a file that could not be opened at all.
        if (!in.eof()) {
            return Fail(linesFile + ": cannot be read");
        }
        const auto set = BlockSetOf(lines);
        if (!set) {
            return Fail(linesFile + ": not one 2 x 2 block with blocks of 1 or 2 by 1 or 2 cells, at most ten, and "
                                    "an exit along a side");
        }
        timed(linesFile, *set);
        return 0;
    }
    // With no numbers given, all TPuzzles::Count puzzles are analysed. A number given twice is
    // analysed twice.
    if (numbers.empty()) {
        for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
            numbers.push_back(n);
        }
    }
    const TPuzzles puzzles;
    for (const std::int32_t n : numbers) {
        timed("Puzzle " + std::to_string(n), *BlockSetOf(puzzles.Puzzle(n)));
    }
    return 0;
}

int Write(const std::string& file, const std::string& text)
{
    // Binary mode with truncation writes the text byte for byte over any older file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream is closed before it is tested, so an error while flushing on close is also
    // reported.
    out.close();
    if (!out) {
        return Fail(file + ": cannot be written");
    }
    return 0;
}

int Check(const std::vector<std::string>& files)
{
    int status = 0;
    // Each file is read on its own. A refused file prints its message and sets status 1, and the
    // remaining files are still checked.
    for (const std::string& file : files) {
        try {
            const TPack pack = ReadPack(file);
            std::cout << file << ": " << pack.Puzzles.size() << " puzzles proven\n";
        } catch (const EPackError& refusal) {
            std::cerr << refusal.what() << '\n';
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << Usage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "analyse" || command == "analyze") {
        return Analyse(rest);
    }
    if (command == "check" && !rest.empty()) {
        return Check(rest);
    }
    // hardest takes exactly one file. graded takes a file and an optional count.
    if ((command == "hardest" && rest.size() == 1) || (command == "graded" && (rest.size() == 1 || rest.size() == 2))) {
        std::int32_t count = 20;
        try {
            // The count defaults to 20, which also lets hardest pass the check below.
            count = rest.size() == 2 ? StrToInt(rest[1]) : count;
        } catch (const EConvertError&) {
            // A count that is not a number is set to 0, so it fails the same check as zero or a
            // negative count.
            count = 0;
        }
        if (count < 1) {
            return Fail("the count is a whole number from 1");
        }
        // Each of the ten puzzles' sets is analysed before the file is opened. The pack text gets
        // a leading comment line that names the command.
        const auto analyses = AnalyseCatalogue();
        const TPack pack = command == "hardest" ? HardestPack(analyses) : GradedPack(analyses, count);
        return Write(rest[0], "# Made by morvask-puzzles " + command + "; every puzzle's fewest moves are proven.\n" +
                                  PackText(pack));
    }
    if (command == "chart" && rest.size() == 1) {
        const auto analyses = AnalyseCatalogue();
        std::vector<TSeries> series;
        // Puzzles that share an analysis (the same pointer) get one line. For example, if puzzles
        // 3 and 7 share one, then at n = 2 the label reads "puzzle 3 and 7", and at n = 6 shown is
        // true, so nothing more is added.
        for (std::size_t n = 0; n < analyses.ByPuzzle.size(); ++n) {
            const auto& analysis = analyses.ByPuzzle[n];
            bool shown = false;
            for (std::size_t k = 0; k < n; ++k) {
                shown = shown || analyses.ByPuzzle[k] == analysis;
            }
            std::string label = "puzzle " + std::to_string(n + 1);
            for (std::size_t k = n + 1; k < analyses.ByPuzzle.size(); ++k) {
                label += analyses.ByPuzzle[k] == analysis ? " and " + std::to_string(k + 1) : "";
            }
            if (!shown) {
                series.push_back({"blocks of " + label, analysis->Distribution()});
            }
        }
        return Write(rest[0], DistributionChart(series, "Fewest moves of every position that can be won"));
    }
    // This is reached by an unknown command, or by a known one with the wrong number of arguments.
    std::cerr << Usage;
    return 2;
}
