#pragma once
// Puzzle packs: plain text files of puzzles, each with a name and its
// fewest moves, proven when the pack is read.
//
//     # a comment
//     pack Hardest positions
//     puzzle Long way round
//     fewest 81
//     A 1 2 0 0
//     ...                  block lines, one exit line (grade line optional)
//     Z D 1 2
//
// A pack is refused whole, with the file and line of the first fault, when a
// puzzle is malformed, cannot be won, or does not take exactly the moves it
// states.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPackPuzzle {
    std::string Name;
    std::int32_t Fewest = 0;
    // The puzzle's lines as the loader reads them: block lines, exit line.
    std::vector<std::string> Lines;
};

struct TPack {
    std::string Title;
    std::vector<TPackPuzzle> Puzzles;
};

// Reads and proves a pack; `file` names it in the messages.
TPack ParsePack(std::string_view text, const std::string& file);
TPack ReadPack(const std::filesystem::path& file);

// The text ParsePack reads back as the same pack.
std::string PackText(const TPack& pack);

// The folders packs are read from: the shipped ones, then the player's own
// ($XDG_DATA_HOME/morvask/packs, else ~/.local/share/morvask/packs).
std::vector<std::filesystem::path> PackFolders();

struct TPackShelf {
    std::vector<std::filesystem::path> Files;
    std::vector<TPack> Packs; // Packs[i] was read from Files[i]
    std::vector<std::string> Refused; // one message a refused file
};

// Every *.pack file in the folders, by folder and then by file name.
TPackShelf ReadPacks(const std::vector<std::filesystem::path>& folders);
