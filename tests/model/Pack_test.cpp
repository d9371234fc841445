/*
 * Tests puzzle packs: their text form, reading and writing, checking against the solver, and where
 * packs are looked for. A pack holds an optional title line, then for each puzzle a "puzzle" name
 * line, a "fewest" count and the puzzle's block, exit and optional grade lines. ParsePack refuses
 * bad text by throwing EPackError with the file and line. PackFolders builds the search list from
 * the environment, and ReadPacks gathers every pack found, keeping the refused ones as messages.
 */
#include "model/Pack.h"
#include "model/Position.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

namespace {

// Puzzle 1 as a pack puzzle: it is won in 10 moves at the fewest.
const std::string PuzzleOne = "A 1 1 0 0\nB 1 1 1 0\nC 1 1 2 0\nD 1 1 3 0\nE 1 2 0 1\nF 2 2 1 1\n"
                              "G 1 2 3 1\nH 2 1 0 3\nI 2 1 2 3\nJ 2 1 1 4\nZ U 1 2\n";

// MORVASK_SHIPPED_PACKS names the shipped pack folder at build time. Each puzzle is solved, the
// solution length must equal the stated fewest, and replaying it through TPosition must win only
// after the last move.
TEST(PackReading, ShippedPacksReplayInTheirStatedMoves)
{
    std::size_t packs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MORVASK_SHIPPED_PACKS)) {
        SCOPED_TRACE(entry.path().string());
        ++packs;
        const TPack pack = ReadPack(entry.path());
        ASSERT_FALSE(pack.Puzzles.empty());
        for (const TPackPuzzle& puzzle : pack.Puzzles) {
            SCOPED_TRACE(puzzle.Name);
            const auto moves = Solve(puzzle.Lines);
            ASSERT_TRUE(moves.has_value());
            EXPECT_EQ(static_cast<std::int32_t>(moves->size()), puzzle.Fewest);
            TPosition position = TPosition::FromLines(puzzle.Lines);
            for (const TMove& move : *moves) {
                ASSERT_FALSE(position.Won());
                ASSERT_TRUE(position.Apply(move)) << move.Letter << move.Direction << move.Distance;
            }
            EXPECT_TRUE(position.Won());
        }
    }
    // At least two pack files are expected in the shipped folder.
    EXPECT_GE(packs, 2u) << "the hardest and the graded pack";
}

TEST(PackReading, ReadsBackWhatItWrites)
{
    // The text mixes a comment line, a padded title, a blank line, and LF and CRLF line ends. The
    // title loses its padding while a name keeps its inner space.
    const TPack pack =
        ParsePack("# two puzzles\npack  Two  \n\npuzzle First one\nfewest 10\n" + PuzzleOne +
                      "10\npuzzle Second\r\nfewest 10\r\n" + PuzzleOne,
                  "two.pack");
    ASSERT_EQ(pack.Puzzles.size(), 2u);
    EXPECT_EQ(pack.Title, "Two");
    EXPECT_EQ(pack.Puzzles[0].Name, "First one");
    EXPECT_EQ(pack.Puzzles[1].Name, "Second");
    EXPECT_EQ(pack.Puzzles[0].Fewest, 10);
    EXPECT_EQ(pack.Puzzles[0].Lines.size(), 12u) << "the grade line is kept with the puzzle's lines";
    EXPECT_EQ(pack.Puzzles[1].Lines.back(), "Z U 1 2");
    // Writing with PackText and parsing again must keep the title, the puzzle count and the lines.
    const TPack again = ParsePack(PackText(pack), "again.pack");
    EXPECT_EQ(again.Title, pack.Title);
    ASSERT_EQ(again.Puzzles.size(), 2u);
    EXPECT_EQ(again.Puzzles[1].Lines, pack.Puzzles[1].Lines);
}

TEST(PackReading, RefusesWithTheFileAndTheLine)
{
    // Every board cell covered and the 2 x 2 block far from the opening:
    // no block can move at all.
    const std::string packed = "A 1 2 0 0\nB 1 2 1 0\nC 1 2 2 0\nD 1 2 3 0\nE 2 1 0 2\nF 2 1 2 2\n"
                               "G 2 2 0 3\nH 1 2 2 3\nI 1 2 3 3\nZ U 1 2\n";
    const struct {
        const char* Name;
        std::string Text;
        std::string Message;
    } cases[] = {
        {"one move too few stated", "pack P\npuzzle One\nfewest 9\n" + PuzzleOne,
         "p.pack:3: puzzle \"One\" states 9 fewest moves, but it is won in 10"},
        {"one move too many stated", "puzzle One\n" + PuzzleOne + "fewest 11\n",
         "p.pack:13: puzzle \"One\" states 11 fewest moves, but it is won in 10"},
        {"a puzzle that cannot be won", "pack P\n\npuzzle Boxed in\nfewest 5\n" + packed,
         "p.pack:3: puzzle \"Boxed in\" cannot be won"},
        {"the second puzzle at fault", "puzzle One\nfewest 10\n" + PuzzleOne + "puzzle Two\nfewest 12\n" + PuzzleOne,
         "p.pack:15: puzzle \"Two\" states 12 fewest moves, but it is won in 10"},
        {"no fewest moves", "puzzle One\n" + PuzzleOne, "p.pack:1: puzzle \"One\" states no fewest moves"},
        {"fewest moves not a number", "puzzle One\nfewest ten\n", "p.pack:2: \"fewest\" gives"},
        {"lines before a puzzle", "A 1 1 0 0\n", "p.pack:1: a puzzle begins with"},
        {"two puzzles of one name", "puzzle One\nfewest 10\n" + PuzzleOne + "puzzle One\n",
         "p.pack:14: each puzzle needs a name of its own"},
        {"no puzzle", "# nothing\npack Empty\n", "p.pack:2: the pack holds no puzzle"},
        {"overlapping blocks", "puzzle One\nfewest 10\nA 2 2 0 0\nB 1 1 1 1\nZ U 1 2\n",
         "p.pack:4: the block overlaps another"},
        {"a block off the board", "puzzle One\nfewest 10\nA 2 2 0 0\nB 2 1 3 4\nZ U 1 2\n",
         "p.pack:4: the block lies off the 4 x 5 board"},
        {"a letter used twice", "puzzle One\nfewest 10\nA 2 2 0 0\nA 1 1 3 4\nZ U 1 2\n",
         "p.pack:4: a block needs a letter of its own"},
        {"a 3 x 1 block", "puzzle One\nfewest 10\nA 2 2 0 0\nB 3 1 0 4\nZ U 1 2\n",
         "p.pack:4: a block is 1 or 2 cells wide and high"},
        {"no 2 x 2 block", "puzzle One\nfewest 10\nA 1 1 0 0\nZ U 1 2\n",
         "p.pack:1: puzzle \"One\" needs exactly one 2 x 2 block"},
        {"no exit", "puzzle One\nfewest 1\nA 2 2 1 0\n", "p.pack:1: puzzle \"One\" needs exactly one exit line"},
        {"an opening three cells long", "puzzle One\nfewest 1\nA 2 2 1 0\nZ U 1 3\n",
         "p.pack:4: the opening is two cells"},
        {"an unknown side", "puzzle One\nfewest 1\nA 2 2 1 0\nZ Q 1 2\n", "p.pack:4: the exit's side"},
        {"a field that is no number", "puzzle One\nfewest 1\nA 2 2 x 0\nZ U 1 2\n",
         "p.pack:3: 'x' is not a valid integer value"},
        {"a line of three fields", "puzzle One\nfewest 1\nA 2 2\n", "p.pack:3: not a block, exit or grade line"},
    };
    for (const auto& c : cases) {
        try {
            ParsePack(c.Text, "p.pack");
            ADD_FAILURE() << c.Name << ": read without complaint";
        } catch (const EPackError& refusal) {
            // Only the start of the message is compared, so text after the listed prefix may vary.
            EXPECT_EQ(std::string(refusal.what()).substr(0, c.Message.size()), c.Message) << c.Name;
        }
    }
}

// Sets an environment variable for one scope and puts the old value back.
class TScopedEnv {
public:
    // The current value, if any, is kept for the destructor; a null value unsets the variable
    // instead of setting it.
    TScopedEnv(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(variable)) {
            saved = old;
        }
        value != nullptr ? setenv(variable, value, 1) : unsetenv(variable);
    }
    // Puts the saved value back, or removes the variable if none was set; the name pointer is kept
    // as given, so it must outlive the object, as the string literals here do.
    ~TScopedEnv() { saved ? setenv(name, saved->c_str(), 1) : unsetenv(name); }
    // Copies are deleted so that exactly one object restores each variable.
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

TEST(PackFolders, ShippedFolderFirstThenThePlayersOwn)
{
    // HOME is fixed so the fallback path is known.
    const TScopedEnv home("HOME", "/home/player");
    {
        const TScopedEnv data("XDG_DATA_HOME", "/data/player");
        const auto folders = PackFolders();
        // An absolute XDG_DATA_HOME puts its morvask/packs folder last, with the system folder
        // /usr/share/morvask/packs also in the list.
        EXPECT_EQ(folders.back(), "/data/player/morvask/packs");
        EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/morvask/packs"), folders.end());
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "relative/data", ""}) {
        const TScopedEnv data("XDG_DATA_HOME", unusable);
        // Unset, relative or empty, XDG_DATA_HOME is ignored and the last folder falls back to
        // HOME's .local/share, as the XDG base-directory rules prescribe.
        EXPECT_EQ(PackFolders().back(), "/home/player/.local/share/morvask/packs") << (unusable ? unusable : "unset");
    }
}

TEST(PackFolders, ReadsEveryPackAndNamesTheRefusedOnes)
{
    // The process id in the folder name keeps concurrent test runs from sharing one folder.
    const auto folder = std::filesystem::temp_directory_path() / ("packs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "b-good.pack") << "pack Good\npuzzle One\nfewest 10\n" + PuzzleOne;
    std::ofstream(folder / "a-bad.pack") << "pack Bad\npuzzle One\nfewest 12\n" + PuzzleOne;
    std::ofstream(folder / "notes.txt") << "not a pack";
    // The missing folder is passed over without a refusal, and notes.txt is not read, since only
    // .pack files count.
    const TPackShelf shelf = ReadPacks({folder, folder / "missing"});
    // The folder is removed before any assertion, so a failing ASSERT does not leave it behind.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(shelf.Packs.size(), 1u);
    EXPECT_EQ(shelf.Packs[0].Title, "Good");
    // Files runs parallel to Packs, holding the path of each accepted pack.
    EXPECT_EQ(shelf.Files[0].filename(), "b-good.pack");
    ASSERT_EQ(shelf.Refused.size(), 1u);
    // A refusal reads as the full path, then the line and the reason, as in ParsePack's message.
    EXPECT_EQ(shelf.Refused[0], (folder / "a-bad.pack").string() +
                                    ":3: puzzle \"One\" states 12 fewest moves, but it is won in 10");
}

} // namespace
