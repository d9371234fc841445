/*
 * Holds the ten built-in puzzles as fixed lists of lines, gives out one puzzle's lines by its
 * number from 1, and splits a puzzle line into fields. Puzzle returns a reference either into the
 * object's own copy or to a shared empty list, so a caller must not keep it longer than the
 * TPuzzles it came from. SplitPuzzleLine returns views into the line it was given, so its fields
 * are good only while that string lives.
 */
#include "model/Puzzles.h"

namespace {

// Ten block lines, the exit line and the grade line of each puzzle.
const std::array<std::vector<std::string>, TPuzzles::Count> catalogue = {{
    {"A 1 1 0 0", "B 1 1 1 0", "C 1 1 2 0", "D 1 1 3 0", "E 1 2 0 1", "F 2 2 1 1", "G 1 2 3 1",
     "H 2 1 0 3", "I 2 1 2 3", "J 2 1 1 4", "Z U 1 2", "10"},
    {"A 2 1 1 0", "B 1 1 3 0", "C 2 1 1 1", "D 2 1 0 2", "E 1 2 2 2", "F 2 2 0 3", "G 1 1 3 2",
     "H 1 2 3 3", "I 1 1 3 1", "J 1 1 2 4", "Z L 0 1", "25"},
    {"A 1 1 0 0", "B 1 1 1 0", "C 1 1 0 1", "D 1 1 1 1", "E 2 1 2 1", "F 2 1 0 2", "G 2 2 0 3",
     "H 1 2 2 2", "I 1 2 3 2", "J 2 1 2 4", "Z R 3 4", "29"},
    {"A 1 1 2 0", "B 1 1 0 1", "C 2 1 1 1", "D 1 2 3 0", "E 1 1 0 2", "F 2 1 1 2", "G 1 2 3 2",
     "H 1 1 2 3", "I 2 1 2 4", "J 2 2 0 3", "Z U 2 3", "34"},
    {"A 1 1 1 0", "B 1 1 2 0", "C 1 1 3 0", "D 2 1 1 1", "E 1 2 3 1", "F 2 2 0 2", "G 1 2 2 2",
     "H 1 2 3 3", "I 2 1 0 4", "J 1 1 2 4", "Z R 2 3", "43"},
    {"A 1 2 0 0", "B 1 1 1 0", "C 2 2 2 0", "D 1 1 0 2", "E 1 2 1 1", "F 1 2 2 2", "G 1 2 3 2",
     "H 1 1 1 3", "I 2 1 1 4", "J 1 1 3 4", "Z L 3 4", "50"},
    {"A 1 1 1 0", "B 2 1 2 0", "C 2 2 0 1", "D 1 1 2 1", "E 1 2 3 1", "F 1 2 2 2", "G 2 1 0 3",
     "H 1 1 1 4", "I 1 1 2 4", "J 1 2 3 3", "Z R 2 3", "54"},
    {"A 2 1 1 0", "B 1 2 0 1", "C 2 1 1 1", "D 2 1 1 2", "E 1 2 3 1", "F 1 1 0 3", "G 1 1 0 4",
     "H 2 2 1 3", "I 1 1 3 3", "J 1 1 3 4", "Z U 1 2", "62"},
    {"A 1 1 0 0", "B 2 1 1 0", "C 1 1 3 0", "D 1 2 0 1", "E 2 2 1 1", "F 1 2 3 1", "G 2 1 0 3",
     "H 2 1 2 3", "I 1 1 0 4", "J 1 1 3 4", "Z D 1 2", "69"},
    {"A 1 2 0 0", "B 2 2 1 0", "C 1 2 3 0", "D 1 2 0 2", "E 2 1 1 2", "F 1 1 1 3", "G 1 1 2 3",
     "H 1 2 3 2", "I 1 1 0 4", "J 1 1 3 4", "Z D 1 2", "81"},
}};

// Puzzle returns this by reference for numbers outside the range, so it has to outlive every call;
// a namespace-level constant does.
const std::vector<std::string> noLines;

} // namespace

// Each instance holds its own copy of the whole catalogue.
TPuzzles::TPuzzles() : puzzles(catalogue) {}

const std::vector<std::string>& TPuzzles::Puzzle(std::int32_t number) const
{
    // Example: Puzzle(0) and Puzzle(11) both give the empty list, and Puzzle(10) reads index 9.
    if (number < 1 || number > Count) {
        return noLines;
    }
    return puzzles[static_cast<std::size_t>(number - 1)];
}

TLineFields SplitPuzzleLine(std::string_view line)
{
    TLineFields fields;
    std::size_t pos = 0;
    // Example: "  A  1 " skips two spaces, takes "A", skips two, takes "1"; the trailing space
    // leaves pos equal to start, so no empty field is added.
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') {
            ++pos;
        }
        if (pos > start) {
            // Add counts every field but stores only the first five, so a sixth field makes size()
            // 6 and stores nothing.
            fields.Add(line.substr(start, pos - start));
        }
    }
    return fields;
}
