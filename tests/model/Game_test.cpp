/*
 * Tests TGame, the game in progress: applying and refusing moves, undo and redo, switching puzzles
 * from the catalogue or from outside lines, and notifying listeners. Each test's TGame is built on
 * a TPuzzles catalogue and starts on puzzle 1, with a TEventLog attached in SetUp that records,
 * for every notification, the event, the move and the move count at that moment. The undo history
 * reaches across puzzle switches: undoing right after a Select brings back the puzzle that was
 * left, with its moves, its assisted mark and its history. A move made in the new puzzle ends that
 * way back.
 */
#include "ModelSupport.h"
#include "model/Game.h"
#include "model/Solver.h"

#include <gtest/gtest.h>

namespace {

// One string per map row from MapRow, so that two positions can be compared with == and printed
// when they differ.
std::vector<std::string> Grid(const TPosition& position)
{
    std::vector<std::string> rows;
    for (std::int32_t row = 0; row < TMap::Rows; ++row) {
        rows.push_back(MapRow(position.Map(), row));
    }
    return rows;
}

struct TEventLog final : IGameListener {
    void GameChanged(const TGame& game, const TGameChange& change) override
    {
        // The move is recorded for Refused events too, so tests can check which move was turned
        // down.
        events.push_back(change.Event);
        moves.push_back(change.Move);
        // Read at notification time, so it shows the count after the change, or the unchanged
        // count for a refusal.
        counts.push_back(game.Moves());
    }
    std::vector<TGameEvent> events;
    std::vector<TMove> moves;
    std::vector<std::int32_t> counts;
};

// Puzzle 1 lets J go one cell left or right and nothing more; the square F is
// boxed in (see the map in the catalogue).
constexpr TMove JLeft{'J', 'L', 1};
constexpr TMove JRight{'J', 'R', 1};

class Game : public ::testing::Test {
protected:
    // Tests clear the log with log = {}, which replaces only its vectors, so log stays the same
    // object that was added here and keeps hearing events.
    void SetUp() override { game.AddListener(log); }
    TPuzzles catalogue;
    // Declared after catalogue, so the catalogue exists before the game is built from it.
    TGame game{catalogue};
    TEventLog log;
};

TEST_F(Game, ASolutionPlayedThroughApplyCountsEveryMoveAndWinsAfterTheLastOne)
{
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        ASSERT_TRUE(game.Select(n));
        // Cleared after Select, so the Selected event of the switch stays out of the list compared
        // below.
        log = {};
        const auto moves = SolvePuzzle(catalogue, n);
        ASSERT_FALSE(moves.empty());
        for (const TMove& move : moves) {
            ASSERT_FALSE(game.Solved()) << "puzzle " << n;
            ASSERT_TRUE(game.Apply(move)) << "puzzle " << n;
        }
        // Each move is heard with its count, and the win once, after the last move.
        std::vector<TGameEvent> expected(moves.size(), TGameEvent::Moved);
        expected.push_back(TGameEvent::Won);
        EXPECT_EQ(log.events, expected) << "puzzle " << n;
        // 1 rather than 0 because the count is read after the first move has been made.
        EXPECT_EQ(log.counts.front(), 1);
        EXPECT_EQ(log.counts.back(), static_cast<std::int32_t>(moves.size()));
        EXPECT_EQ(log.moves.back(), moves.back());
        EXPECT_TRUE(game.Solved());
        EXPECT_EQ(game.Moves(), static_cast<std::int32_t>(moves.size()));
        // A won game takes no more moves and gives none back.
        log = {};
        EXPECT_FALSE(game.Apply(moves.front()));
        EXPECT_FALSE(game.Undo());
        EXPECT_FALSE(game.Redo());
        // Each of the three refused calls on a won game is still reported, as Refused.
        EXPECT_EQ(log.events, std::vector<TGameEvent>(3, TGameEvent::Refused));
        EXPECT_EQ(game.Moves(), static_cast<std::int32_t>(moves.size()));
    }
}

TEST_F(Game, RefusedMovesChangeNothingAndAreReportedAsRefused)
{
    const auto start = Grid(game.Position());
    // Turned down in turn: J two cells (it has room for one), the boxed-in square F, Q with no
    // block on the board, and J in the unknown direction '?'.
    for (const TMove& move : {TMove{'J', 'L', 2}, TMove{'F', 'U', 1}, TMove{'Q', 'L', 1}, TMove{'J', '?', 1}}) {
        log = {};
        EXPECT_FALSE(game.Apply(move));
        EXPECT_EQ(log.events, std::vector<TGameEvent>{TGameEvent::Refused});
        EXPECT_EQ(log.moves.front(), move);
    }
    EXPECT_EQ(Grid(game.Position()), start);
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_TRUE(game.Done().empty());
}

TEST_F(Game, UndoAndRedoWalkTheHistoryAndANewMoveForgetsWhatWasUndone)
{
    const auto start = Grid(game.Position());
    ASSERT_TRUE(game.Apply(JLeft));
    const auto afterLeft = Grid(game.Position());
    ASSERT_NE(afterLeft, start);

    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(Grid(game.Position()), start);
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_TRUE(game.CanRedo());
    // Undo with nothing done is refused but still reported, which is the first Refused in the
    // expected list; the Redo below gives the second.
    EXPECT_FALSE(game.Undo());

    ASSERT_TRUE(game.Redo());
    EXPECT_EQ(Grid(game.Position()), afterLeft);
    EXPECT_EQ(game.Moves(), 1);
    EXPECT_FALSE(game.Redo());

    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Apply(JRight));
    EXPECT_FALSE(game.CanRedo());
    EXPECT_EQ(game.Done(), std::vector<TMove>{JRight});

    const std::vector<TGameEvent> expected = {
        TGameEvent::Moved, TGameEvent::Undone, TGameEvent::Refused, TGameEvent::Redone,
        TGameEvent::Refused, TGameEvent::Undone, TGameEvent::Moved};
    EXPECT_EQ(log.events, expected);
    // Counts after each event: 1 after the move, 0 after the undo, 0 and 1 unchanged on the two
    // refusals, then 1, 0 and 1 again.
    EXPECT_EQ(log.counts, (std::vector<std::int32_t>{1, 0, 0, 1, 1, 0, 1}));
}

TEST_F(Game, UndoRightAfterAPuzzleChangeBringsBackTheGameThatWasLeft)
{
    ASSERT_TRUE(game.Apply(JLeft));
    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Redo());
    // The assisted mark travels with the game that is left: it is false in puzzle 3 and true again
    // once puzzle 1 comes back.
    game.MarkAssisted();
    const auto left = Grid(game.Position());

    ASSERT_TRUE(game.Select(3));
    EXPECT_EQ(game.Puzzle(), 3);
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_FALSE(game.Assisted());
    EXPECT_EQ(Grid(game.Position()), Grid(TPosition::FromLines(catalogue.Puzzle(3))));
    ASSERT_TRUE(game.Select(4));

    // Two changes back: puzzle 3 untouched, then puzzle 1 as it was left.
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(game.Puzzle(), 3);
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(game.Puzzle(), 1);
    EXPECT_EQ(Grid(game.Position()), left);
    EXPECT_EQ(game.Moves(), 1);
    EXPECT_TRUE(game.Assisted());
    EXPECT_EQ(game.Done(), std::vector<TMove>{JLeft});
    // Its history came back with it.
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(game.Moves(), 0);
    // JLeft was the only move in puzzle 1's history, so a second Undo there is refused.
    EXPECT_FALSE(game.Undo());
}

TEST_F(Game, RedoBringsBackAPuzzleChangeInTheOrderUndoTookThingsBack)
{
    ASSERT_TRUE(game.Apply(JLeft));
    ASSERT_TRUE(game.Select(3));
    ASSERT_TRUE(game.Select(5));
    const auto fifth = Grid(game.Position());

    // Back to puzzle 1, then its move taken back too.
    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Undo());
    ASSERT_EQ(game.Puzzle(), 1);
    ASSERT_TRUE(game.Undo());
    ASSERT_EQ(game.Moves(), 0);

    // Forward again in the opposite order: the move, puzzle 3, puzzle 5.
    ASSERT_TRUE(game.CanRedo());
    ASSERT_TRUE(game.Redo());
    EXPECT_EQ(game.Puzzle(), 1);
    EXPECT_EQ(game.Done(), std::vector<TMove>{JLeft});
    ASSERT_TRUE(game.Redo());
    EXPECT_EQ(game.Puzzle(), 3);
    ASSERT_TRUE(game.Redo());
    EXPECT_EQ(game.Puzzle(), 5);
    EXPECT_EQ(Grid(game.Position()), fifth);
    EXPECT_FALSE(game.CanRedo());
    EXPECT_FALSE(game.Redo());

    // And back once more: the changes redone can be undone again.
    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(game.Puzzle(), 1);
    EXPECT_EQ(game.Moves(), 1);

    // A move forgets the changes still ahead.
    ASSERT_TRUE(game.Undo());
    ASSERT_TRUE(game.Apply(JRight));
    EXPECT_FALSE(game.CanRedo());
    EXPECT_FALSE(game.Redo());
    EXPECT_EQ(game.Puzzle(), 1);

    // Taking back or redoing a puzzle switch is reported as Selected, never as Undone or Redone;
    // only moves give Undone and Redone. The two Refused entries come from the Redo calls at the
    // end of the two redo runs.
    const std::vector<TGameEvent> changes = {TGameEvent::Moved,    TGameEvent::Selected, TGameEvent::Selected,
                                             TGameEvent::Selected, TGameEvent::Selected, TGameEvent::Undone,
                                             TGameEvent::Redone,   TGameEvent::Selected, TGameEvent::Selected,
                                             TGameEvent::Refused,  TGameEvent::Selected, TGameEvent::Selected,
                                             TGameEvent::Undone,   TGameEvent::Moved,    TGameEvent::Refused};
    EXPECT_EQ(log.events, changes);
}

TEST_F(Game, AMoveAfterAPuzzleChangeEndsTheWayBack)
{
    ASSERT_TRUE(game.Apply(JLeft));
    // Selecting the puzzle already in play still counts as a switch. JRight then ends the way
    // back, so only JRight can be undone, and that leaves puzzle 1 fresh with 0 moves.
    ASSERT_TRUE(game.Select(1));
    ASSERT_TRUE(game.Apply(JRight));
    ASSERT_TRUE(game.Undo());
    EXPECT_FALSE(game.Undo());
    EXPECT_EQ(game.Moves(), 0);
}

TEST_F(Game, ResetAndSelectStartAFreshGameAndSelectRefusesNumbersOutOfRange)
{
    ASSERT_TRUE(game.Apply(JLeft));
    game.MarkAssisted();
    game.Reset();
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_FALSE(game.Assisted());
    EXPECT_FALSE(game.CanUndo());
    EXPECT_FALSE(game.CanRedo());
    EXPECT_EQ(Grid(game.Position()), Grid(TPosition::FromLines(catalogue.Puzzle(1))));

    log = {};
    // 0 and Count + 1 lie just outside 1..Count. Each is refused and reported as Refused, and the
    // game stays on puzzle 1.
    EXPECT_FALSE(game.Select(0));
    EXPECT_FALSE(game.Select(TPuzzles::Count + 1));
    EXPECT_EQ(game.Puzzle(), 1);
    EXPECT_EQ(log.events, std::vector<TGameEvent>(2, TGameEvent::Refused));
}

TEST_F(Game, AListenerMayLeaveWhileItIsTold)
{
    struct TLeaving final : IGameListener {
        void GameChanged(const TGame& changed, const TGameChange&) override
        {
            ++heard;
            // Removes itself while being told. Though added twice, it hears only the first
            // notification, while the log still hears both the move and the undo.
            const_cast<TGame&>(changed).RemoveListener(*this);
        }
        int heard = 0;
    } leaving;
    game.AddListener(leaving);
    game.AddListener(leaving);
    ASSERT_TRUE(game.Apply(JLeft));
    ASSERT_TRUE(game.Undo());
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(log.events.size(), 2u);
}

} // namespace

namespace {

// A small position off the catalogue: the square one slide from the
// opening below it, a 1 x 1 block beside it.
const std::vector<std::string> OwnLines = {"A 2 2 1 2", "B 1 1 0 0", "Z D 1 2"};

} // namespace

TEST_F(Game, LinesFromOutsideTheCatalogueArePlayedResetAndLeftLikeAnyPuzzle)
{
    ASSERT_TRUE(game.Apply(JLeft));
    log = {};
    // Takes the lines, a pack title and a puzzle name. Such a game reports puzzle number 0 and
    // PackPuzzle() true.
    ASSERT_TRUE(game.SelectLines(OwnLines, "Own pack", "Near the door"));
    EXPECT_TRUE(game.PackPuzzle());
    EXPECT_EQ(game.Puzzle(), 0);
    EXPECT_EQ(game.PackTitle(), "Own pack");
    EXPECT_EQ(game.PuzzleName(), "Near the door");
    EXPECT_EQ(game.Lines(), OwnLines);
    EXPECT_EQ(Grid(game.Position()), Grid(TPosition::FromLines(OwnLines)));

    const auto path = Solve(OwnLines);
    ASSERT_TRUE(path && !path->empty());
    ASSERT_TRUE(game.Apply(path->front()));
    game.MarkAssisted();
    // Reset goes back to the pack's own lines rather than to a catalogue puzzle, and clears the
    // assisted mark.
    game.Reset();
    EXPECT_TRUE(game.PackPuzzle());
    EXPECT_EQ(game.Moves(), 0);
    EXPECT_FALSE(game.Assisted());
    EXPECT_EQ(Grid(game.Position()), Grid(TPosition::FromLines(OwnLines)));
    for (const TMove& move : *path) {
        ASSERT_TRUE(game.Apply(move));
    }
    EXPECT_TRUE(game.Solved());
    EXPECT_EQ(game.Moves(), static_cast<std::int32_t>(path->size()));

    // Lines that are no puzzle leave the game as it was.
    const std::vector<std::vector<std::string>> refused = {
        {"B 1 1 0 0", "Z D 1 2"},    // nothing to take out
        {"A 2 x 1 2", "Z D 1 2"},    // a field that is no number
    };
    log = {};
    for (const auto& lines : refused) {
        // Each refusal is reported, and the solved pack game stays as it was, name and win
        // included.
        EXPECT_FALSE(game.SelectLines(lines, "Own pack", "Broken"));
    }
    EXPECT_EQ(log.events, std::vector<TGameEvent>(refused.size(), TGameEvent::Refused));
    EXPECT_EQ(game.PuzzleName(), "Near the door");
    EXPECT_TRUE(game.Solved());

    // Choosing the catalogue again, then Undo, brings the pack puzzle back.
    ASSERT_TRUE(game.Select(2));
    EXPECT_FALSE(game.PackPuzzle());
    ASSERT_TRUE(game.Undo());
    EXPECT_TRUE(game.PackPuzzle());
    // The pack's lines come back as they were, so it can be played again without calling
    // SelectLines.
    EXPECT_EQ(game.Lines(), OwnLines);
}
