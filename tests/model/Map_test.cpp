/*
 * Pins down the 12 x 13 map behind the 4 x 5 board: board cells at map columns 4..7 and rows 4..8,
 * wall 'X' elsewhere, 'S' for a free board cell and a three-deep 'Z' exit strip outside one side.
 * Maps are built in game-start order (Clear, PlaceBlock for each block, MarkExit, then OpenBoard),
 * either from a catalogue puzzle or from a board picture through the shared helpers. They are then
 * probed through MoveRange, MoveBlock and Cell. Table-driven suites cover the catalogue starts,
 * slide ranges for each block shape, and the cells rewritten by moves.
 */
#include "ModelSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The four direction letters tried for every block; any other character gives no slide and no
// move, as the UnknownDirection cases show.
const char directions[] = {'L', 'R', 'U', 'D'};

TEST(Map, FirstPuzzleFillsTheGridRowByRow)
{
    // Puzzle 1's exit opens upward over board columns 1..2, so its Z strip fills map columns 5..6
    // in rows 1..3, and its two free board cells show as S in row 8.
    const TLoadedPuzzle puzzle(1);
    const std::vector<std::string> expected = {
        "XXXXXXXXXXXX", "XXXXXZZXXXXX", "XXXXXZZXXXXX", "XXXXXZZXXXXX", "XXXXABCDXXXX",
        "XXXXEFFGXXXX", "XXXXEFFGXXXX", "XXXXHHIIXXXX", "XXXXSJJSXXXX", "XXXXXXXXXXXX",
        "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX",
    };
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(TMap::Rows));
    for (std::int32_t row = 0; row < TMap::Rows; ++row) {
        EXPECT_EQ(MapRow(puzzle.map, row), expected[row]) << "row " << row;
    }
}

// One catalogue start: the board picture after loading, and every slide possible from it, each
// written as letter, direction and distance.
struct TStartCase {
    std::int32_t Puzzle;
    std::vector<std::string> Layout;
    std::set<std::string> Ranges; // letter, direction, range of every non-zero range
};

// For puzzle 1 only J can move, one cell left or right into the free corners of the bottom row,
// hence "JL1" and "JR1".
const TStartCase startCases[] = {
    {1, {"ABCD", "EFFG", "EFFG", "HHII", ".JJ."}, {"JL1", "JR1"}},
    {2, {".AAB", ".CCI", "DDEG", "FFEH", "FFJH"}, {"AL1", "CL1"}},
    {3, {"AB..", "CDEE", "FFHI", "GGHI", "GGJJ"}, {"BR2", "EU1"}},
    {4, {"..AD", "BCCD", "EFFG", "JJHG", "JJII"}, {"AL2", "BU1"}},
    {5, {".ABC", ".DDE", "FFGE", "FFGH", "IIJH"}, {"AL1", "DL1"}},
    {6, {"ABCC", "AECC", "DEFG", ".HFG", ".IIJ"}, {"DD2", "HL1", "IL1"}},
    {7, {".ABB", "CCDE", "CCFE", "GGFJ", ".HIJ"}, {"AL1", "HL1"}},
    {8, {".AA.", "BCCE", "BDDE", "FHHI", "GHHJ"}, {"AL1", "AR1", "BU1", "EU1"}},
    {9, {"ABBC", "DEEF", "DEEF", "GGHH", "I..J"}, {"IR2", "JL2"}},
    {10, {"ABBC", "ABBC", "DEEH", "DFGH", "I..J"}, {"FD1", "GD1", "IR2", "JL2"}},
};

class StartPosition : public ::testing::TestWithParam<TStartCase> {};

TEST_P(StartPosition, LayoutMatchesTheCatalogue)
{
    const TStartCase& start = GetParam();
    const TLoadedPuzzle puzzle(start.Puzzle);
    EXPECT_EQ(BoardPicture(puzzle.map), start.Layout);
}

TEST_P(StartPosition, OnlyTheListedBlocksCanSlide)
{
    const TStartCase& start = GetParam();
    const TLoadedPuzzle puzzle(start.Puzzle);
    std::set<std::string> ranges;
    // All four directions are tried for every piece, so a slide the table omits, or a listed slide
    // with another distance, makes the two sets differ.
    for (const auto& block : puzzle.layout.Pieces) {
        for (const char direction : directions) {
            const std::int32_t range =
                puzzle.map.MoveRange(block.Letter(), direction, block.CellsWide, block.CellsHigh);
            if (range != 0) {
                ranges.insert(std::string{block.Letter(), direction} + std::to_string(range));
            }
        }
    }
    EXPECT_EQ(ranges, start.Ranges);
}

// The name generator turns each case into a test name such as "Puzzle3".
INSTANTIATE_TEST_SUITE_P(Catalogue, StartPosition, ::testing::ValuesIn(startCases),
                         [](const auto& test) { return "Puzzle" + std::to_string(test.param.Puzzle); });

// Side, First and Last describe the exit as passed to MarkExit; Letter and Direction give the
// slide asked of MoveRange, and Expected its result.
struct TRangeCase {
    const char* Name;
    std::vector<std::string> Layout;
    char Side;
    std::int32_t First;
    std::int32_t Last;
    char Letter;
    char Direction;
    std::int32_t Expected;
};

// First and Last are board offsets along the side, so 'U', 1, 2 opens above board columns 1..2.
// Only the 2 x 2 block enters the strip: SquareOneRowDownUp gets one board row plus three strip
// rows, 4. SquareTwoColumnsFromRightOpening has two board columns and three strip columns open,
// five cells, yet expects 4. Other blocks go at most two cells (OneByOneCappedAtTwo has four free
// rows), and a 1 x 2 or 2 x 1 block goes only one across its long side.
const TRangeCase rangeCases[] = {
    // The 2 x 2 block and the landing strip.
    {"SquareBelowOpeningUp", {".FF.", ".FF.", "....", "....", "...."}, 'U', 1, 2, 'F', 'U', 3},
    {"SquareOneRowDownUp", {"....", ".FF.", ".FF.", "....", "...."}, 'U', 1, 2, 'F', 'U', 4},
    {"SquareBesideOpeningUp", {"FF..", "FF..", "....", "....", "...."}, 'U', 1, 2, 'F', 'U', 0},
    {"SquareHalfUnderOpeningStaysOnBoard", {"A...", ".FF.", ".FF.", "....", "...."}, 'U', 0, 1, 'F', 'U', 1},
    {"SquareHalfFreeAboveUp", {".A..", ".FF.", ".FF.", "....", "...."}, 'U', 1, 2, 'F', 'U', 0},
    {"SquareAtLeftOpening", {"FF..", "FF..", "....", "....", "...."}, 'L', 0, 1, 'F', 'L', 3},
    {"SquareRowsOffLeftOpening", {"....", "FF..", "FF..", "....", "...."}, 'L', 0, 1, 'F', 'L', 0},
    {"SquareAtRightOpening", {"....", "....", "....", "..FF", "..FF"}, 'R', 3, 4, 'F', 'R', 3},
    {"SquareTwoColumnsFromRightOpening", {"....", "....", "....", "FF..", "FF.."}, 'R', 3, 4, 'F', 'R', 4},
    {"SquareAtBottomOpening", {"....", "....", "....", ".FF.", ".FF."}, 'D', 1, 2, 'F', 'D', 3},
    {"SquareOnBoardOnlyDown", {"FF..", "FF..", "....", "....", "...."}, 'D', 1, 2, 'F', 'D', 3},
    {"SquareWithoutStripDown", {"....", "....", "....", "FF..", "FF.."}, 'U', 0, 1, 'F', 'D', 0},
    // Other blocks never enter the strip.
    {"OneByOneBesideLeftOpening", {"A...", "....", "....", "....", "...."}, 'L', 0, 1, 'A', 'L', 0},
    {"OneByOneBelowUpperOpening", {".A..", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'U', 0},
    {"DominoBelowUpperOpening", {".AA.", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'U', 0},
    // Caps and the first blocked cell.
    {"OneByOneCappedAtTwo", {"....", "....", "....", "....", "A..."}, 'U', 1, 2, 'A', 'U', 2},
    {"OneByOneStopsAtFirstBlock", {"....", "B...", "A...", "....", "...."}, 'U', 1, 2, 'A', 'U', 0},
    {"OneByOneRight", {"A.B.", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'R', 1},
    {"OneByOneDownToBottom", {"....", "....", "....", "A...", "...."}, 'U', 1, 2, 'A', 'D', 1},
    {"TallBlockSidewaysOnlyOne", {"A...", "A...", "....", "....", "...."}, 'U', 1, 2, 'A', 'R', 1},
    {"TallBlockNeedsBothCellsBeside", {"A...", "AB..", "....", "....", "...."}, 'U', 1, 2, 'A', 'R', 0},
    {"TallBlockDownFromBottomCell", {"....", "A...", "A...", "....", "...."}, 'U', 1, 2, 'A', 'D', 2},
    {"TallBlockUpCappedAtTwo", {"....", "....", "....", "A...", "A..."}, 'U', 1, 2, 'A', 'U', 2},
    {"WideBlockVerticallyOnlyOne", {"....", "....", "AA..", "....", "...."}, 'U', 1, 2, 'A', 'D', 1},
    {"WideBlockNeedsBothCellsAbove", {"....", ".B..", "AA..", "....", "...."}, 'U', 1, 2, 'A', 'U', 0},
    {"WideBlockRightFromRightCell", {"AA..", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'R', 2},
    {"WideBlockLeft", {"..AA", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'L', 2},
    {"LetterNotOnBoard", {"....", "....", "....", "....", "...."}, 'U', 1, 2, 'A', 'U', 0},
    {"UnknownDirection", {"....", ".A..", "....", "....", "...."}, 'U', 1, 2, 'A', '?', 0},
};

class Range : public ::testing::TestWithParam<TRangeCase> {};

// Range is counted from the block's leading edge: in TallBlockDownFromBottomCell the block fills
// rows 1..2, so rows 3 and 4 give 2.
TEST_P(Range, CountsLeadingOpenCells)
{
    const TRangeCase& t = GetParam();
    const TMap map = MapFromPicture(t.Layout, t.Side, t.First, t.Last);
    const auto shapes = ShapesOf(t.Layout);
    const auto it = shapes.find(t.Letter);
    // A letter absent from the picture falls back to a 1 x 1 shape, so MoveRange still gets a size
    // and must answer 0 for the missing letter.
    const TShapeAt s = it == shapes.end() ? TShapeAt{0, 0, 1, 1} : it->second;
    EXPECT_EQ(map.MoveRange(t.Letter, t.Direction, s.Wide, s.High), t.Expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Range, ::testing::ValuesIn(rangeCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(Map, SizesOutsideOneAndTwoCannotSlideAcrossThatSize)
{
    TMap map;
    map.Clear();
    // PlaceBlock takes the letter, map column, map row, width and height; A spans map columns 5..7
    // of row 5, with free board cells above and below.
    map.PlaceBlock('A', 5, 5, 3, 1);
    map.PlaceBlock('B', 5, 7, 1, 3);
    map.OpenBoard();
    // Three wide: no vertical slide although the cells above and below are free.
    EXPECT_EQ(map.MoveRange('A', 'U', 3, 1), 0);
    EXPECT_EQ(map.MoveRange('A', 'D', 3, 1), 0);
    // Column 4 left of A is free and column 8 right of it is wall, so the horizontal range is 1.
    EXPECT_EQ(map.MoveRange('A', 'L', 3, 1), 1);
    // Three high: no sideways slide.
    EXPECT_EQ(map.MoveRange('B', 'L', 1, 3), 0);
    EXPECT_EQ(map.MoveRange('B', 'R', 1, 3), 0);
}

struct TExitCase {
    char Side;
    std::int32_t First;
    std::int32_t Last;
    std::vector<std::pair<std::int32_t, std::int32_t>> Corners; // two opposite landing cells
};

// The corners are map column and row. 'L', 0, 4 covers all five board rows, giving map columns
// 1..3 by rows 4..8; column 0, row 0, row 12 and column 11 stay wall. A single cell 'U', 2, 2
// marks only column 6, rows 1..3.
TEST(Map, ExitStripIsThreeDeepAndStopsAtTheOuterRing)
{
    const TExitCase cases[] = {
        {'U', 0, 3, {{4, 1}, {7, 3}}},
        {'D', 1, 2, {{5, 9}, {6, 11}}},
        {'L', 0, 4, {{1, 4}, {3, 8}}},
        {'R', 3, 4, {{8, 7}, {10, 8}}},
        {'U', 2, 2, {{6, 1}, {6, 3}}},
    };
    for (const TExitCase& t : cases) {
        TMap map;
        map.Clear();
        map.MarkExit(t.Side, t.First, t.Last);
        const auto [c1, r1] = t.Corners[0];
        const auto [c2, r2] = t.Corners[1];
        for (std::int32_t c = 0; c < TMap::Columns; ++c) {
            for (std::int32_t r = 0; r < TMap::Rows; ++r) {
                const bool inStrip = c >= c1 && c <= c2 && r >= r1 && r <= r2;
                // Every cell of the map is checked, so stray Z cells outside the strip fail as
                // surely as missing ones.
                EXPECT_EQ(map.Cell(c, r), inStrip ? 'Z' : 'X')
                    << t.Side << ' ' << t.First << ".." << t.Last << " at " << c << ',' << r;
            }
        }
    }
}

TEST(Map, ExitMarksNothingWhenLastIsBeforeFirstOrTheSideIsUnknown)
{
    // Side letters are case-sensitive: 'u' marks nothing, just like a reversed range.
    const std::tuple<char, std::int32_t, std::int32_t> cases[] = {
        {'U', 2, 1}, {'D', 3, 0}, {'L', 4, 3}, {'R', 1, 0}, {'Q', 1, 2}, {'u', 1, 2},
    };
    for (const auto& [side, first, last] : cases) {
        TMap map;
        map.Clear();
        map.MarkExit(side, first, last);
        for (std::int32_t row = 0; row < TMap::Rows; ++row) {
            EXPECT_EQ(MapRow(map, row), std::string(12, 'X')) << side << ' ' << first << ' ' << last;
        }
    }
}

TEST(Map, OpenBoardFreesOnlyUncoveredBoardCells)
{
    TMap map;
    map.Clear();
    // The block is placed before OpenBoard, so its cells keep C while only the uncovered board
    // cells become S.
    map.PlaceBlock('C', 6, 6, 2, 1);
    // The R exit over board rows 0..1 puts Z at map columns 8..10 of rows 4 and 5; row 3 above the
    // board and row 9 below it stay wall.
    map.MarkExit('R', 0, 1);
    map.OpenBoard();
    EXPECT_EQ(BoardPicture(map), (std::vector<std::string>{"....", "....", "..CC", "....", "...."}));
    EXPECT_EQ(MapRow(map, 4), "XXXXSSSSZZZX");
    EXPECT_EQ(MapRow(map, 3), std::string(12, 'X'));
    EXPECT_EQ(MapRow(map, 9), std::string(12, 'X'));
}

TEST(Map, ClearTurnsEveryCellIntoWall)
{
    TLoadedPuzzle puzzle(9);
    // Clear wipes a loaded puzzle's blocks, strip and free cells alike.
    puzzle.map.Clear();
    for (std::int32_t row = 0; row < TMap::Rows; ++row) {
        EXPECT_EQ(MapRow(puzzle.map, row), std::string(12, 'X'));
    }
}

TEST(Map, MoveBlockByTwoLeavesTheCellBetweenFree)
{
    TMap map = MapFromPicture({"A...", "....", "....", "....", "BBCC"}, 'U', 1, 2);
    // MoveBlock takes letter, direction, distance, width and height. A jumps from board column 0
    // to 2, and column 1, never occupied, stays free.
    map.MoveBlock('A', 'R', 2, 1, 1);
    EXPECT_EQ(BoardPicture(map), (std::vector<std::string>{"..A.", "....", "....", "....", "BBCC"}));
}

struct TMoveCase {
    const char* Name;
    std::vector<std::string> Before;
    char Letter;
    char Direction;
    std::int32_t Distance;
    std::vector<std::string> After;
};

// Cells a block leaves come back as free board cells, drawn as '.'; a missing letter or unknown
// direction leaves the picture as it was.
const TMoveCase moveCases[] = {
    {"TallUpTwo", {"....", "....", "A...", "A...", "...."}, 'A', 'U', 2, {"A...", "A...", "....", "....", "...."}},
    {"TallDownOne", {"A...", "A...", "....", "....", "...."}, 'A', 'D', 1, {"....", "A...", "A...", "....", "...."}},
    {"WideLeftOne", {"....", "..AA", "....", "....", "...."}, 'A', 'L', 1, {"....", ".AA.", "....", "....", "...."}},
    {"SquareRightOne", {"FF..", "FF..", "....", "....", "...."}, 'F', 'R', 1, {".FF.", ".FF.", "....", "....", "...."}},
    {"UnknownDirectionKeepsBlock", {"....", ".A..", "....", "....", "...."}, 'A', '?', 1, {"....", ".A..", "....", "....", "...."}},
    {"MissingLetterChangesNothing", {"....", ".A..", "....", "....", "...."}, 'B', 'D', 1, {"....", ".A..", "....", "....", "...."}},
};

class Move : public ::testing::TestWithParam<TMoveCase> {};

TEST_P(Move, RewritesTheBlockCells)
{
    const TMoveCase& t = GetParam();
    // The exit is fixed at 'U', 1, 2 for every move case; no move here reaches the strip.
    TMap map = MapFromPicture(t.Before, 'U', 1, 2);
    const auto shapes = ShapesOf(t.Before);
    const auto it = shapes.find(t.Letter);
    const TShapeAt s = it == shapes.end() ? TShapeAt{0, 0, 1, 1} : it->second;
    map.MoveBlock(t.Letter, t.Direction, t.Distance, s.Wide, s.High);
    EXPECT_EQ(BoardPicture(map), t.After);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Move, ::testing::ValuesIn(moveCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(Map, WinningSlideEmptiesTheBoardOfTheSquare)
{
    TMap map = MapFromPicture({"AFFB", "CFFD", "EEGG", "HHII", ".JJ."}, 'U', 1, 2);
    // The square starts at board columns 1..2, rows 0..1 under the opening, so its upward range is
    // the three strip rows.
    ASSERT_EQ(map.MoveRange('F', 'U', 2, 2), 3);
    map.MoveBlock('F', 'U', 3, 2, 2);
    EXPECT_EQ(BoardPicture(map), (std::vector<std::string>{"A..B", "C..D", "EEGG", "HHII", ".JJ."}));
    // After the move the square sits in map rows 1..2, its board cells are free again, and row 3,
    // which it neither left nor reached, stays Z.
    EXPECT_EQ(MapRow(map, 1), "XXXXXFFXXXXX");
    EXPECT_EQ(MapRow(map, 2), "XXXXXFFXXXXX");
    EXPECT_EQ(MapRow(map, 3), "XXXXXZZXXXXX");
}

} // namespace
