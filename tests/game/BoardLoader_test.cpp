/*
 * Checks how LoadPuzzle turns catalogue lines into a board record and a map, using the game
 * window's board origin from GameContext. Describe flattens everything a load produced into a
 * TLoadResult whose defaulted comparison lets one expectation check a whole load. Load runs the
 * loader on a new board and a cleared map. The tests cover block order and geometry in map cells
 * and pixels, colours by letter, picture names counted per size, tolerance of extra spaces, lines
 * that are passed over, a reload giving identical results and pictures, and EConvertError on
 * fields that are not whole numbers.
 */
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Everything a load produced, in comparable form.
struct TLoadResult {
    // One string per block in board order, so a change in order fails the comparison just as a
    // change in contents does.
    std::vector<std::string> Blocks; // letter, size, cell, rectangle, colour, picture name
    // One string per map row from MapRow, covering all TMap::Rows rows, including the cells
    // outside the board.
    std::vector<std::string> Map;
    char Side = 0;
    std::int32_t First = 0;
    std::int32_t Last = 0;
    std::int32_t Grade = 0;
    TRect Frame;
    // The defaulted comparison checks every field, so a single EXPECT_EQ covers blocks, map, exit,
    // grade and frame together.
    bool operator==(const TLoadResult&) const = default;
};

// The exit side, exit cells and grade are read through the board's accessors, not its fields.
TLoadResult Describe(const TBoard& board, const TMap& map)
{
    TLoadResult result;
    for (const auto& b : board.Blocks) {
        result.Blocks.push_back(std::string{b->Letter()} + ' ' + std::to_string(b->CellsWide) + 'x' +
                                std::to_string(b->CellsHigh) + " at " + std::to_string(b->Col) + ',' +
                                std::to_string(b->Row) + " px " + std::to_string(b->Left) + ',' +
                                std::to_string(b->Top) + ',' + std::to_string(b->Right) + ',' +
                                std::to_string(b->Bottom) + " colour " + std::to_string(b->Color) + ' ' +
                                b->PictureName);
    }
    for (std::int32_t row = 0; row < TMap::Rows; ++row) {
        result.Map.push_back(MapRow(map, row));
    }
    result.Side = board.ExitSide();
    result.First = board.ExitFirst();
    result.Last = board.ExitLast();
    result.Grade = board.Grade();
    result.Frame = board.Frame;
    return result;
}

// Uses a new board and a map cleared first, the same start that TLoadedBoard gives catalogue
// puzzles.
TLoadResult Load(const std::vector<std::string>& lines)
{
    const TDragContext context = GameContext();
    TBoard board;
    TMap map;
    map.Clear();
    LoadPuzzle(lines, context, board, map);
    return Describe(board, map);
}

TEST(Loader, FirstPuzzleBuildsItsBlocksInLineOrder)
{
    const TLoadedBoard puzzle(1);
    const TBoard& board = puzzle.board;
    ASSERT_EQ(board.Blocks.size(), 10u);
    std::string letters;
    for (const auto& block : board.Blocks) {
        letters += block->Letter();
    }
    EXPECT_EQ(letters, "ABCDEFGHIJ");
    const TBlock& square = *board.Blocks[5];
    EXPECT_EQ(square.Letter(), 'F');
    // F is "F 2 2 1 1" in the catalogue; column 1 and row 1 become map cell 5, 5 because the board
    // starts at map cell 4 in both directions.
    EXPECT_EQ(std::tie(square.CellsWide, square.CellsHigh, square.Col, square.Row), std::make_tuple(2, 2, 5, 5));
    // Left is 136 + 40 * (5 - 4) = 176 and top is 129 + 40 = 169; two cells of 40 pixels bring
    // right and bottom to 256 and 249.
    EXPECT_EQ(std::tie(square.Left, square.Top, square.Right, square.Bottom), std::make_tuple(176, 169, 256, 249));
    EXPECT_EQ(board.ExitSide(), 'U');
    EXPECT_EQ(board.ExitFirst(), 1);
    EXPECT_EQ(board.ExitLast(), 2);
    EXPECT_EQ(board.Grade(), 10);
    // The frame is 160 by 200 pixels from the origin: four columns by five rows of 40-pixel cells.
    EXPECT_EQ(board.Frame, (TRect{136, 129, 296, 329}));
    EXPECT_EQ(board.LandingRect, TRect{});
    // J fills map row 8 at columns 5 and 6, so the two cells beside it are the empty 'S'.
    EXPECT_EQ(puzzle.map.Cell(4, 8), 'S');
    EXPECT_EQ(puzzle.map.Cell(7, 8), 'S');
}

TEST(Loader, EveryBlockGetsTheColourOfItsLetter)
{
    const QRgb colours[] = {0xffff00, 0xff0000, 0x008000, 0x0000ff, 0x800080,
                            0x00ff00, 0x800000, 0x008080, 0xff00ff, 0x000080};
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        const TLoadedBoard puzzle(n);
        for (const auto& block : puzzle.board.Blocks) {
            // The mask keeps only the red, green and blue bytes, so whatever the top byte of Color
            // holds does not matter.
            EXPECT_EQ(block->Color & 0xffffffu, colours[block->Letter() - 'A'])
                << "puzzle " << n << " block " << block->Letter();
        }
    }
}

TEST(Loader, PicturesAreNumberedPerSizeWithTheWidthFirst)
{
    struct TCase {
        std::int32_t Puzzle;
        std::vector<std::pair<char, std::string>> Names;
    };
    // Each name is "pic", then width, then height, then how many blocks of that size have appeared
    // so far in line order. In puzzle 6 the 1 by 1 blocks B, D, H and J take pic11_1 to pic11_4.
    const TCase cases[] = {
        {6,
         {{'A', "pic12_1"}, {'B', "pic11_1"}, {'C', "pic22_1"}, {'D', "pic11_2"}, {'E', "pic12_2"},
          {'F', "pic12_3"}, {'G', "pic12_4"}, {'H', "pic11_3"}, {'I', "pic21_1"}, {'J', "pic11_4"}}},
        {8,
         {{'A', "pic21_1"}, {'B', "pic12_1"}, {'C', "pic21_2"}, {'D', "pic21_3"}, {'E', "pic12_2"},
          {'F', "pic11_1"}, {'G', "pic11_2"}, {'H', "pic22_1"}, {'I', "pic11_3"}, {'J', "pic11_4"}}},
    };
    for (const TCase& t : cases) {
        const TLoadedBoard puzzle(t.Puzzle);
        std::vector<std::pair<char, std::string>> names;
        for (const auto& block : puzzle.board.Blocks) {
            names.emplace_back(block->Letter(), block->PictureName);
        }
        EXPECT_EQ(names, t.Names) << "puzzle " << t.Puzzle;
    }
}

TEST(Loader, BlockOfAnotherSizeGetsNoPicture)
{
    TBoard board;
    TMap map;
    map.Clear();
    const TDragContext context = GameContext();
    LoadPuzzle({"A 3 1 0 0", "B 1 1 0 1"}, context, board, map);
    ASSERT_EQ(board.Blocks.size(), 2u);
    EXPECT_EQ(board.Blocks[0]->PictureName, "");
    EXPECT_TRUE(board.Blocks[0]->Picture.Empty());
    // The odd block does not use up a number of another size.
    EXPECT_EQ(board.Blocks[1]->PictureName, "pic11_1");
    // A fills map columns 4 to 6 of row 4, and column 7, still free, stays 'S'.
    EXPECT_EQ(MapRow(map, 4), "XXXXAAASXXXX");
}

TEST(Loader, SpacesBetweenAndBeforeFieldsDoNotMatter)
{
    const std::vector<std::string> plain = {"A 1 1 0 0", "F 2 2 1 1", "Z U 1 2", "10"};
    // The same fields as plain, with spaces added before, between and after them.
    const std::vector<std::string> spaced = {"   A  1 1   0 0", "F 2  2 1     1   ", "Z    U 1  2", "  10  "};
    const TLoadResult expected = Load(plain);
    EXPECT_EQ(Load(spaced), expected);
    EXPECT_EQ(expected.Side, 'U');
    EXPECT_EQ(expected.Grade, 10);
    // "Z U 1 2" gives exit columns 1 and 2, which become map columns 5 and 6, marked with Z in row
    // 3 just above the board.
    EXPECT_EQ(expected.Map[3], "XXXXXZZXXXXX");
}

TEST(Loader, LinesWithTwoThreeOrSixFieldsAreSkipped)
{
    const std::vector<std::string> base = {"A 1 1 0 0", "Z U 1 2", "10"};
    const TLoadResult expected = Load(base);
    // Lines with two, three or six fields, and blank lines with none, must change nothing in the
    // load.
    const std::string odd[] = {"B 1", "B 1 1", "B 1 1 1 0 0", "Z U", "Z U 1", "U 1 2 3 4 5", "", "   ", "1 2"};
    for (const std::string& line : odd) {
        std::vector<std::string> lines = base;
        // Each odd line goes after the first block line, so it sits between lines that still
        // count.
        lines.insert(lines.begin() + 1, line);
        EXPECT_EQ(Load(lines), expected) << '"' << line << '"';
    }
}

TEST(Loader, LoadingThePuzzleAgainGivesTheSameResult)
{
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        TLoadedBoard puzzle(n);
        const TLoadResult first = Describe(puzzle.board, puzzle.map);
        std::vector<QImage> pictures;
        for (const auto& block : puzzle.board.Blocks) {
            pictures.push_back(block->Picture.Image());
        }
        // A restart: a new board record, the same map cleared, the move made undone.
        const auto& b = puzzle.board.Blocks.back();
        // Moves the last block as far as it can in the first direction that has room, so the map
        // no longer matches the fresh load.
        for (const char direction : {'L', 'R', 'U', 'D'}) {
            const std::int32_t range = puzzle.map.MoveRange(b->Letter(), direction, b->CellsWide, b->CellsHigh);
            if (range > 0) {
                puzzle.map.MoveBlock(b->Letter(), direction, range, b->CellsWide, b->CellsHigh);
                break;
            }
        }
        // A new board record, with the same map cleared, must give back the first load even though
        // a move was made in between.
        TBoard again;
        puzzle.map.Clear();
        LoadPuzzle(puzzle.catalogue.Puzzle(n), puzzle.context, again, puzzle.map);
        EXPECT_EQ(Describe(again, puzzle.map), first) << "puzzle " << n;
        ASSERT_EQ(again.Blocks.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // The pictures must match those of the first load pixel for pixel.
            EXPECT_EQ(again.Blocks[i]->Picture.Image(), pictures[i]) << "puzzle " << n << " block " << i;
        }
    }
}

TEST(Loader, NonIntegerFieldRaisesConvertError)
{
    // Decimals, exponents, trailing letters, a value too large for 32 bits, lone or doubled signs
    // and hexadecimal. One-field lines such as "ten" are read as the grade, so they reach
    // conversion instead of being skipped.
    const std::string bad[] = {"A x 1 0 0", "A 1 1 0 0.5", "A 1 1 1e0 0", "Z U one 2", "Z U 1 2a",
                               "ten", "A 1 1 0 99999999999", "+", "-", "A 1 1 +-1 0", "0x10"};
    for (const std::string& line : bad) {
        // Each line gets its own context, board and map, so a throw leaves nothing behind for the
        // next line.
        const TDragContext context = GameContext();
        TBoard board;
        TMap map;
        map.Clear();
        EXPECT_THROW(LoadPuzzle({line}, context, board, map), EConvertError) << '"' << line << '"';
    }
}

} // namespace
