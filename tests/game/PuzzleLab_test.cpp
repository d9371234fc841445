/*
 * Tests the puzzle lab: a window that lists the shipped packs with fewest and best move counts,
 * playing a chosen pack puzzle on the main board, and an editor that judges a placed position and
 * saves it to the player's own pack. The PuzzleLabTest fixture points XDG_DATA_HOME at a fresh
 * temporary folder before the game starts. Bests and the own pack are therefore written there, and
 * each test starts with none. Boards are compared as text built from the map's cells. Expected
 * counts come from Solve on a puzzle's lines and from the pack's Fewest.
 */
#include "AssistTestSupport.h"

#include "game/Bests.h"
#include "game/EditorWindow.h"
#include "game/PuzzleLab.h"
#include "game/PuzzleWindow.h"
#include "model/Pack.h"
#include "model/Solver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <set>
#include <tuple>

namespace {

// One character per cell, row by row, with a newline after each row, so two maps compare equal
// only if every cell matches.
std::string MapText(const TMap& map)
{
    std::string text;
    for (std::int32_t r = 0; r < TMap::Rows; ++r) {
        for (std::int32_t c = 0; c < TMap::Columns; ++c) {
            text += map.Cell(c, r);
        }
        text += '\n';
    }
    return text;
}

// Adjacent string literals join, so the build's source-folder macro must expand to a string
// literal.
const std::filesystem::path ShippedPacks = MORVASK_SOURCE_DIR "/data/packs";

// Each test keeps its bests and its own pack in a folder of its own.
class PuzzleLabTest : public AssistTest {
protected:
    void SetUp() override
    {
        // The old value is kept and the variable set before AssistTest::SetUp, so the game built
        // there already uses the temporary folder.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        AssistTest::SetUp();
    }
    void TearDown() override
    {
        // Restored only after the base teardown, once the game is gone.
        AssistTest::TearDown();
        qputenv("XDG_DATA_HOME", savedDataHome);
    }

    TPuzzleLab& Lab() { return Assist().Lab(); }

    // Opens the puzzle window with P and shows the shipped packs in it.
    TPuzzleWindow& OpenPuzzles()
    {
        // P opens the puzzle window, which is then filled by hand from the shipped folder.
        Key(*form, Qt::Key_P);
        TPuzzleWindow* window = Lab().PuzzleWindow();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // Wins read from the bests file in the temporary folder; with no file yet, no wins are
        // shown.
        const auto list = TBestsStore(TBestsStore::DefaultPath()).Load();
        window->Fill(ReadPacks({ShippedPacks}), list ? list->wins : std::vector<TWin>{}, {});
        return *window;
    }

    // Returns the first top-level pack row whose name column equals title, or nullptr if none
    // does.
    static QTreeWidgetItem* PackItem(TPuzzleWindow& window, const QString& title)
    {
        for (int i = 0; i < window.Tree()->topLevelItemCount(); ++i) {
            if (window.Tree()->topLevelItem(i)->text(TPuzzleWindow::NameColumn) == title) {
                return window.Tree()->topLevelItem(i);
            }
        }
        return nullptr;
    }

    // Created with the fixture, so its path exists before SetUp points the data home at it.
    QTemporaryDir dataHome;
    QByteArray savedDataHome;
};

TEST_F(PuzzleLabTest, AHardestPuzzleChosenInThePuzzleWindowIsPlayedToTheWinWithTheKeys)
{
    const TPack hardest = ReadPack(ShippedPacks / "hardest.pack");
    ASSERT_FALSE(hardest.Puzzles.empty());
    // The pack's first puzzle; its row is expected as child 0 of the pack row.
    const TPackPuzzle& chosen = hardest.Puzzles.front();

    TPuzzleWindow& window = OpenPuzzles();
    QTreeWidgetItem* pack = PackItem(window, QString::fromStdString(hardest.Title));
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->childCount(), static_cast<int>(hardest.Puzzles.size()));
    QTreeWidgetItem* item = pack->child(0);
    EXPECT_EQ(item->text(TPuzzleWindow::NameColumn), QString::fromStdString(chosen.Name));
    EXPECT_EQ(item->text(TPuzzleWindow::FewestColumn), QString::number(chosen.Fewest));
    // "-" because no win is stored yet in the fresh data home.
    EXPECT_EQ(item->text(TPuzzleWindow::BestColumn), "-");

    // Chosen with the keys: Enter on the puzzle's row.
    window.Tree()->setFocus();
    window.Tree()->setCurrentItem(item);
    // Return on the current row plays that puzzle and closes the window.
    QTest::keyClick(window.Tree(), Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(form->Game().PackPuzzle());
    EXPECT_EQ(form->StatusBar1->PanelText(0), QString::fromStdString(chosen.Name));
    // The list of the ten keeps what it showed.
    EXPECT_EQ(form->ComboBox1->currentText(), "Puzzle 1");
    EXPECT_EQ(MapText(form->map()), MapText(TPosition::FromLines(chosen.Lines).Map()));
    // The board shows the pack puzzle's blocks where its lines put them.
    const TPosition start = TPosition::FromLines(chosen.Lines);
    for (const TPiece& piece : start.Pieces()) {
        const TBlock* block = FindBlock(*form, piece.Letter());
        ASSERT_NE(block, nullptr) << piece.Letter();
        EXPECT_EQ(block->Col, piece.Col) << piece.Letter();
        EXPECT_EQ(block->Row, piece.Row) << piece.Letter();
    }

    const auto path = Solve(chosen.Lines);
    ASSERT_TRUE(path);
    // The solver's path length must equal the pack's Fewest, so playing it reaches that count.
    ASSERT_EQ(static_cast<std::int32_t>(path->size()), chosen.Fewest);
    std::int32_t made = 0;
    for (const TMove& move : *path) {
        KeyMove(move);
        // Each key move must count exactly one step; the message names the move that failed.
        ASSERT_EQ(form->movedSteps(), ++made) << move.Letter << move.Direction << move.Distance;
    }
    EXPECT_TRUE(form->solved());
    EXPECT_EQ(form->movedSteps(), chosen.Fewest);
    EXPECT_EQ(form->StatusBar1->PanelText(1), QString("Moves: %1").arg(chosen.Fewest));
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
    // Every move clicked, and the win was heard.
    ASSERT_FALSE(sound.played.empty());
    EXPECT_TRUE(IsWinClip(sound.played.back().wav));
    // No record is offered for a pack puzzle; the win is kept among the bests.
    EXPECT_TRUE(form->winDialogs.empty());
    // Read back from the temporary data home: one win, with the pack title, puzzle name and move
    // count, at index 0.
    const auto kept = TBestsStore(TBestsStore::DefaultPath()).Load();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->wins.size(), 1u);
    EXPECT_EQ(kept->wins[0].pack, QString::fromStdString(hardest.Title));
    EXPECT_EQ(kept->wins[0].name, QString::fromStdString(chosen.Name));
    EXPECT_EQ(kept->wins[0].moves, chosen.Fewest);
    EXPECT_EQ(kept->wins[0].puzzle, 0);

    // The window shows the best now.
    TPuzzleWindow& again = OpenPuzzles();
    EXPECT_EQ(PackItem(again, QString::fromStdString(hardest.Title))->child(0)->text(TPuzzleWindow::BestColumn),
              QString::number(chosen.Fewest));
}

TEST_F(PuzzleLabTest, APackPuzzleResetsToItsOwnStartAndUndoBringsBackTheGameLeft)
{
    const TPack graded = ReadPack(ShippedPacks / "graded.pack");
    ASSERT_GE(graded.Puzzles.size(), 2u);
    const TPackPuzzle& chosen = graded.Puzzles[1];
    // The pack puzzle's starting board as text, checked after Play and again after reset.
    const std::string start = MapText(TPosition::FromLines(chosen.Lines).Map());

    const auto opening = SolvePuzzle(*form->puzzles, 1);
    // One move on puzzle 1, so the undo below can be seen to restore it with the move.
    Slide(opening[0]);
    const std::string leftMap = MapText(form->map());

    // Played through the lab directly rather than through the puzzle window.
    Lab().Play(graded, chosen);
    EXPECT_EQ(MapText(form->map()), start);
    EXPECT_EQ(form->movedSteps(), 0);
    // Undo right after the change brings back puzzle 1 with its move.
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(form->Game().PackPuzzle());
    EXPECT_EQ(form->gameLevel(), 1);
    EXPECT_EQ(MapText(form->map()), leftMap);
    EXPECT_EQ(form->movedSteps(), 1);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "Level: 1");

    // Played again so the reset below can be checked on a pack puzzle with moves.
    Lab().Play(graded, chosen);
    const auto path = Solve(chosen.Lines);
    ASSERT_TRUE(path && path->size() >= 2);
    Slide((*path)[0]);
    Slide((*path)[1]);
    EXPECT_EQ(form->movedSteps(), 2);
    // The hint reads the pack puzzle's position.
    Key(*form, Qt::Key_H);
    ASSERT_TRUE(Assist().Hint());
    // After two moves from the solver's path, the hint's count is the path length less two.
    EXPECT_EQ(Assist().Hint()->movesToGo, static_cast<std::int32_t>(path->size()) - 2);

    // Reset returns to the pack puzzle's own start, not to puzzle 1, and the pack puzzle stays in
    // play.
    form->btReset->click();
    EXPECT_EQ(MapText(form->map()), start);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_TRUE(form->Game().PackPuzzle());
    EXPECT_EQ(form->StatusBar1->PanelText(0), QString::fromStdString(chosen.Name));
}

// The position of a pack puzzle placed in the editor with the mouse: the
// verdict is the pack's proven count, and the saved pack reads back with it.
TEST_F(PuzzleLabTest, TheEditorJudgesAPositionLiveAndSavesItToTheOwnPack)
{
    const TPack hardest = ReadPack(ShippedPacks / "hardest.pack");
    const TPackPuzzle& model = hardest.Puzzles.front();
    const TPosition target = TPosition::FromLines(model.Lines);

    // E opens the editor, whose empty board is judged unwinnable until the 2 x 2 block is placed.
    Key(*form, Qt::Key_E);
    TEditorWindow* editor = Lab().EditorWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Verdict()->text(), "Cannot be won: place the 2 x 2 block.");
    // Index of the exit side in "DULR", so 'U' chooses entry 1.
    editor->Opening()->setCurrentIndex(static_cast<int>(std::string_view("DULR").find(target.ExitSide())));

    TEditorBoard& board = *editor->Board();
    // Number keys choose the shape to place, keyed by width and height.
    const std::map<std::pair<int, int>, Qt::Key> shapeKeys = {
        {{1, 1}, Qt::Key_1}, {{1, 2}, Qt::Key_2}, {{2, 1}, Qt::Key_3}, {{2, 2}, Qt::Key_4}};
    for (const TPiece& piece : target.Pieces()) {
        QTest::keyClick(&board, shapeKeys.at({piece.CellsWide, piece.CellsHigh}));
        // CellCentre takes board columns and rows less four, like the game's cursor.
        QTest::mouseClick(&board, Qt::LeftButton, Qt::NoModifier, board.CellCentre(piece.Col - 4, piece.Row - 4));
    }
    ASSERT_EQ(editor->Position().Blocks().size(), target.Pieces().size());
    EXPECT_EQ(editor->Verdict()->text(), QString("Can be won in %1 moves.").arg(model.Fewest));

    // A click on a block takes it off, and the verdict follows.
    const TPiece& first = target.Pieces().front();
    // A right click on a placed block takes it off.
    QTest::mouseClick(&board, Qt::RightButton, Qt::NoModifier, board.CellCentre(first.Col - 4, first.Row - 4));
    EXPECT_EQ(editor->Position().Blocks().size(), target.Pieces().size() - 1);
    const auto without = Solve(editor->Position().Lines());
    // The expected verdict is whatever the solver finds for the remaining blocks.
    EXPECT_EQ(editor->Verdict()->text(),
              without ? QString("Can be won in %1 moves.").arg(without->size()) : QString("Cannot be won."));
    QTest::keyClick(&board, shapeKeys.at({first.CellsWide, first.CellsHigh}));
    // Put back in the same cell, the verdict returns to the pack's count.
    QTest::mouseClick(&board, Qt::LeftButton, Qt::NoModifier, board.CellCentre(first.Col - 4, first.Row - 4));
    EXPECT_EQ(editor->Verdict()->text(), QString("Can be won in %1 moves.").arg(model.Fewest));

    editor->NameEdit()->setText("Copied hard one");
    editor->SaveButton()->click();
    const auto packFile = TPuzzleLab::OwnPackFile();
    // The own pack lives under the temporary data home in morvask/packs.
    EXPECT_EQ(packFile.parent_path(), std::filesystem::path(dataHome.path().toStdString()) / "morvask" / "packs");
    const TPack saved = ReadPack(packFile);
    ASSERT_EQ(saved.Puzzles.size(), 1u);
    EXPECT_EQ(saved.Puzzles[0].Name, "Copied hard one");
    EXPECT_EQ(saved.Puzzles[0].Fewest, model.Fewest);
    // The same blocks on the same cells, whatever their letters.
    const auto shapes = [](const TPosition& position) {
        std::set<std::tuple<int, int, int, int>> cells;
        for (const TPiece& piece : position.Pieces()) {
            cells.insert({piece.CellsWide, piece.CellsHigh, piece.Col, piece.Row});
        }
        return cells;
    };
    EXPECT_EQ(shapes(TPosition::FromLines(saved.Puzzles[0].Lines)), shapes(target));
    EXPECT_EQ(TPosition::FromLines(saved.Puzzles[0].Lines).ExitSide(), target.ExitSide());

    // A second puzzle of the same name is refused; the pack keeps one.
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(ReadPack(packFile).Puzzles.size(), 1u);
}

// Positions that cannot be won, placed with the keys; the editor refuses to
// save them and the player's pack is left as it was.
TEST_F(PuzzleLabTest, TheEditorRefusesToSaveWhatCannotBeWon)
{
    struct TCase {
        const char* what;
        // Blocks as wide, high, column, row.
        std::vector<TEditedBlock> blocks;
        const char* verdict;
    };
    // A 2 x 2 at the top left, six 1 x 2 blocks and two 2 x 1 blocks on row 4 cover 4 + 12 + 4 =
    // 20 cells, the whole 4 x 5 board.
    std::vector<TEditedBlock> jammed = {{2, 2, 0, 0}};
    // Eight tall blocks fill every other cell: nothing can move at all.
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}) {
        jammed.push_back({1, 2, col, row});
    }
    jammed.push_back({2, 1, 0, 4});
    jammed.push_back({2, 1, 2, 4});
    const TCase cases[] = {
        {"an empty board", {}, "Cannot be won: place the 2 x 2 block."},
        {"no 2 x 2 block", {{1, 1, 0, 0}, {1, 2, 3, 3}}, "Cannot be won: place the 2 x 2 block."},
        {"a full board", jammed, "Cannot be won."},
    };
    Key(*form, Qt::Key_E);
    TEditorWindow& editor = *Lab().EditorWindow();
    TEditorBoard& board = *editor.Board();
    const auto packFile = TPuzzleLab::OwnPackFile();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so blocks from the last case do not remain.
        editor.Position().Clear();
        board.setFocus();
        for (const TEditedBlock& block : c.blocks) {
            const Qt::Key shape = block.Wide == 1 ? (block.High == 1 ? Qt::Key_1 : Qt::Key_2)
                                                  : (block.High == 1 ? Qt::Key_3 : Qt::Key_4);
            // The shape key is pressed, then arrows walk the editor cursor to the block's column
            // and row before Space places it.
            QTest::keyClick(&board, shape);
            while (board.Cursor().x() > block.Col) QTest::keyClick(&board, Qt::Key_Left);
            while (board.Cursor().x() < block.Col) QTest::keyClick(&board, Qt::Key_Right);
            while (board.Cursor().y() > block.Row) QTest::keyClick(&board, Qt::Key_Up);
            while (board.Cursor().y() < block.Row) QTest::keyClick(&board, Qt::Key_Down);
            QTest::keyClick(&board, Qt::Key_Space);
        }
        // A vector comparison, so the blocks must also be kept in the order they were placed.
        ASSERT_EQ(editor.Position().Blocks(), c.blocks);
        EXPECT_EQ(editor.Verdict()->text(), c.verdict);
        editor.SaveButton()->click();
        EXPECT_TRUE(editor.Outcome()->text().startsWith("Not saved: this position cannot be won"))
            << editor.Outcome()->text().toStdString();
        // No pack file is written by any refused save.
        EXPECT_FALSE(std::filesystem::exists(packFile));
    }
}

} // namespace
