#include "AssistTestSupport.h"

#include <QElapsedTimer>

namespace {

// Follows hint after hint, each made as a drag, until the win; returns the
// number of moves it took, or -1 when a hint was missing or wrong.
std::int32_t FollowHints(TTestForm& form, const std::function<void(const TMove&)>& slide)
{
    std::int32_t taken = 0;
    std::int32_t expected = -1;
    while (!form.solved() && taken < 200) {
        Key(form, Qt::Key_H);
        const auto& hint = form.assist->Hint();
        if (!hint) {
            ADD_FAILURE() << "no hint after " << taken << " moves";
            return -1;
        }
        // Each move of a shortest way leaves one move fewer to go.
        if (expected >= 0 && hint->movesToGo != expected) {
            ADD_FAILURE() << "after " << taken << " moves: " << hint->movesToGo << " to go, " << expected << " expected";
            return -1;
        }
        expected = hint->movesToGo - 1;
        const std::int32_t before = form.movedSteps();
        slide(hint->move);
        if (form.movedSteps() != before + 1) {
            ADD_FAILURE() << "the hinted move " << hint->move.Letter << hint->move.Direction << hint->move.Distance
                          << " is not a move";
            return -1;
        }
        ++taken;
    }
    return taken;
}

} // namespace

class HintFromStartTest : public AssistTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(HintFromStartTest, HintsTakenOneAfterAnotherWinInTheFewestMoves)
{
    const std::int32_t number = GetParam();
    SelectPuzzle(number);
    Key(*form, Qt::Key_H);
    ASSERT_TRUE(Assist().Hint().has_value());
    EXPECT_EQ(Assist().Hint()->movesToGo, FewestKnown[number - 1]);
    const std::int32_t taken = FollowHints(*form, [this](const TMove& move) { Slide(move); });
    EXPECT_EQ(taken, FewestKnown[number - 1]);
    EXPECT_TRUE(form->solved());
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
    // A game with hints is not a record.
    EXPECT_TRUE(form->winDialogs.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryPuzzle, HintFromStartTest, ::testing::Range(1, 11));

TEST_F(AssistTest, HintsFromRandomPositionsAreShortestWays)
{
    std::mt19937 random(20261212);
    for (const std::int32_t number : {1, 2, 4, 7, 9, 10}) {
        SelectPuzzle(number);
        // Along a random walk the distance to the win changes by at most one
        // a move; a hint that was not a shortest way would break that somewhere.
        Key(*form, Qt::Key_H);
        std::int32_t toGo = Assist().Hint()->movesToGo;
        for (std::int32_t step = 0; step < 12; ++step) {
            Wander(random, 1);
            Key(*form, Qt::Key_H);
            ASSERT_TRUE(Assist().Hint().has_value());
            const std::int32_t now = Assist().Hint()->movesToGo;
            EXPECT_LE(std::abs(now - toGo), 1) << "puzzle " << number << " step " << step;
            toGo = now;
        }
        const std::int32_t before = form->movedSteps();
        const std::int32_t taken = FollowHints(*form, [this](const TMove& move) { Slide(move); });
        EXPECT_EQ(taken, toGo) << "puzzle " << number;
        EXPECT_EQ(form->movedSteps(), before + toGo);
        EXPECT_TRUE(form->solved());
    }
    EXPECT_TRUE(form->winDialogs.empty());
}

TEST_F(AssistTest, TheHintIsDrawnOnTheBoardAndStaysUntilABlockMovesOrAPress)
{
    const TGameState clean = Capture(*form);
    Key(*form, Qt::Key_H);
    ASSERT_TRUE(Assist().Hint().has_value());
    const TMove move = Assist().Hint()->move;
    const TBlock& block = *FindBlock(*form, move.Letter);
    const QImage& back = form->backImage->Image();
    const QRgb hintRed = qRgb(0xd0, 0, 0);
    // The outline runs along the block's edge (its corners lie clear of the
    // arrow), the arrow from its centre.
    EXPECT_EQ(back.pixel(block.Left + 1, block.Top + 1), hintRed);
    EXPECT_EQ(back.pixel(block.Right - 2, block.Bottom - 2), hintRed);
    const std::int32_t cx = (block.Left + block.Right) / 2;
    const std::int32_t cy = (block.Top + block.Bottom) / 2;
    const std::int32_t reach = CellSize * move.Distance / 2;
    const std::int32_t ax = cx + (move.Direction == 'L' ? -reach : move.Direction == 'R' ? reach : 0);
    const std::int32_t ay = cy + (move.Direction == 'U' ? -reach : move.Direction == 'D' ? reach : 0);
    EXPECT_EQ(back.pixel(ax, ay), hintRed) << move.Letter << move.Direction << move.Distance;
    // "10 moves to go" beside the board (exit at the top: on the right).
    std::int32_t dark = 0;
    for (std::int32_t y = form->shiftY() + 80; y < form->shiftY() + 120; ++y) {
        for (std::int32_t x = form->shiftX() + 175; x < 440; ++x) {
            dark += qGray(back.pixel(x, y)) < 64 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 30);
    EXPECT_EQ(form->PaintBox1->Surface(), back);
    // The described texts stay as they were.
    EXPECT_EQ(form->StatusBar1->PanelText(1), "Moves: 0");
    EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle: unsolved");

    // Keys that move no block leave it, drawn: the player may walk the
    // cursor to the block it names.
    const QImage withHint = back.copy();
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape}) {
        Key(*form, key);
        EXPECT_TRUE(Assist().Hint().has_value()) << key;
        EXPECT_EQ(back.pixel(block.Left + 1, block.Top + 1), hintRed) << key;
    }
    EXPECT_EQ(back, withHint);

    ASSERT_NE(Capture(*form), clean);
    mouse->Press(5, 5);
    mouse->Release(5, 5);
    EXPECT_EQ(Capture(*form), clean);

    // A press on a block clears it before the drag begins.
    Key(*form, Qt::Key_H);
    Slide(move);
    EXPECT_FALSE(Assist().Hint().has_value());
    EXPECT_TRUE(Consistent(*form));
}

TEST_F(AssistTest, TheCountStandsOnTheSideAwayFromTheLandingArea)
{
    SelectPuzzle(7);
    ASSERT_EQ(form->board->ExitSide(), 'R');
    const QImage clean = form->backImage->Image().copy();
    Key(*form, Qt::Key_H);
    const QImage& back = form->backImage->Image();
    std::int32_t left = 0;
    std::int32_t right = 0;
    for (std::int32_t y = 0; y < back.height(); ++y) {
        for (std::int32_t x = 0; x < back.width(); ++x) {
            // Dark pixels the hint added outside the walls.
            if (back.pixel(x, y) == clean.pixel(x, y) || qGray(back.pixel(x, y)) >= 64) {
                continue;
            }
            left += x < form->shiftX() - 7 ? 1 : 0;
            right += x > form->shiftX() + 166 ? 1 : 0;
        }
    }
    EXPECT_GT(left, 30);
    EXPECT_EQ(right, 0);
}

class SolutionTest : public AssistTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SolutionTest, TheSolutionShownEndsInTheWin)
{
    // 0: from the start; otherwise from a random position after that many moves.
    const std::int32_t wander = GetParam();
    std::mt19937 random(static_cast<std::uint32_t>(7 + wander));
    for (const std::int32_t number : {3, 9}) {
        SelectPuzzle(number);
        Wander(random, wander);
        Key(*form, Qt::Key_H);
        const std::int32_t toGo = Assist().Hint()->movesToGo;
        Key(*form, Qt::Key_Escape);
        const std::int32_t before = form->movedSteps();
        sound.played.clear();
        Assist().SetSolutionStep(1);
        Key(*form, Qt::Key_S, Qt::ShiftModifier);
        EXPECT_TRUE(Assist().PlayingSolution());
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->solved(); }, 20'000)) << "puzzle " << number;
        EXPECT_FALSE(Assist().PlayingSolution());
        EXPECT_EQ(form->movedSteps(), before + toGo);
        EXPECT_EQ(form->StatusBar1->PanelText(1), QString("Moves: %1").arg(before + toGo));
        EXPECT_EQ(form->StatusBar1->PanelText(2), "Puzzle Solved!");
        // A move sound for every move, then the win sound.
        ASSERT_EQ(sound.played.size(), static_cast<std::size_t>(toGo + 1));
        EXPECT_EQ(sound.played.front().wav, MoveClip());
        EXPECT_TRUE(IsWinClip(sound.played.back().wav));
        EXPECT_TRUE(Consistent(*form));
    }
    EXPECT_TRUE(form->winDialogs.empty());
}

INSTANTIATE_TEST_SUITE_P(StartAndRandomPositions, SolutionTest, ::testing::Values(0, 9, 25));

TEST_F(AssistTest, AnyKeyOrPressStopsTheSolutionWhereItIs)
{
    SelectPuzzle(5);
    Assist().SetSolutionStep(20);
    Key(*form, Qt::Key_S, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->movedSteps() >= 2; }, 5000));
    Key(*form, Qt::Key_Right);
    const TGameState stopped = Capture(*form);
    EXPECT_FALSE(Assist().PlayingSolution());
    // The key only stopped it: no cursor came up.
    EXPECT_FALSE(Assist().Keyboard().Shown());
    QTest::qWait(150);
    EXPECT_EQ(Capture(*form), stopped);

    Key(*form, Qt::Key_S, Qt::ShiftModifier);
    const std::int32_t from = form->movedSteps();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->movedSteps() >= from + 1; }, 5000));
    mouse->Press(5, 5);
    mouse->Release(5, 5);
    const TGameState pressed = Capture(*form);
    QTest::qWait(150);
    EXPECT_EQ(Capture(*form), pressed);
    EXPECT_FALSE(form->solved());
    // The moves shown are moves of the game: they can be taken back.
    Key(*form, Qt::Key_Backspace);
    EXPECT_EQ(form->movedSteps(), pressed.steps - 1);
}

TEST_F(AssistTest, TheSolutionMovesAboutEveryHalfSecond)
{
    QElapsedTimer clock;
    std::vector<qint64> at;
    sound.snapshot = [&](const QByteArray& wav) {
        at.push_back(clock.elapsed());
        return TPlayed{wav, {}, {}, {}, {}};
    };
    clock.start();
    Key(*form, Qt::Key_S, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 2; }, 5000));
    Key(*form, Qt::Key_Escape);
    EXPECT_GE(at[0], 450);
    EXPECT_GE(at[1] - at[0], 450);
    EXPECT_LE(at[1] - at[0], 1500);
}
