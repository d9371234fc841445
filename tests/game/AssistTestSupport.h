#pragma once
// Keys sent the way the window gets them, a picture of everything a move
// changes, and legal moves to wander with.

#include "GameTestSupport.h"
#include "game/Assist.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <random>

// The fewest moves of puzzles 1..10, as the README lists them.
inline constexpr std::int32_t FewestKnown[10] = {10, 31, 32, 38, 48, 57, 59, 69, 73, 91};

// The board holds the keyboard focus: keys go there.
inline void Key(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(form.PaintBox1, key, modifiers);
}

// Everything a move or its undo touches.
struct TGameState {
    std::string map;
    std::vector<TRect> rects;
    QImage back;
    QImage screen;
    std::int32_t steps = 0;
    QString movesText;
    bool solved = false;
    bool operator==(const TGameState&) const = default;
};

inline TGameState Capture(TForm1& form)
{
    TGameState state;
    for (std::int32_t r = 0; r < TMap::Rows; ++r) {
        for (std::int32_t c = 0; c < TMap::Columns; ++c) {
            state.map += form.map().Cell(c, r);
        }
        state.map += '\n';
    }
    for (const auto& block : form.board->Blocks) {
        state.rects.push_back({block->Left, block->Top, block->Right, block->Bottom});
    }
    state.back = form.backImage->Image().copy();
    state.screen = form.PaintBox1->Surface().copy();
    state.steps = form.movedSteps();
    state.movesText = form.StatusBar1->PanelText(1);
    state.solved = form.solved();
    return state;
}

inline void PrintTo(const TGameState& state, std::ostream* out)
{
    *out << "steps " << state.steps << "\n" << state.map;
}

// Every move a player could drag now, without the ones that win.
inline std::vector<TMove> LegalMoves(TForm1& form)
{
    std::vector<TMove> moves;
    for (const auto& block : form.board->Blocks) {
        for (const char direction : {'L', 'R', 'U', 'D'}) {
            const std::int32_t range = form.map().MoveRange(block->Letter(), direction, block->CellsWide, block->CellsHigh);
            for (std::int32_t distance = 1; distance <= range; ++distance) {
                std::int32_t col = block->Col;
                std::int32_t row = block->Row;
                switch (direction) {
                case 'L': col -= distance; break;
                case 'R': col += distance; break;
                case 'U': row -= distance; break;
                default: row += distance; break;
                }
                const bool onBoard = col >= 4 && col + block->CellsWide <= 8 && row >= 4 && row + block->CellsHigh <= 9;
                if (onBoard) {
                    moves.push_back({block->Letter(), direction, distance});
                }
            }
        }
    }
    return moves;
}

class AssistTest : public GameTest {
protected:
    TAssist& Assist() { return *form->assist; }

    // Plays count random legal moves by dragging.
    void Wander(std::mt19937& random, std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i) {
            const auto moves = LegalMoves(*form);
            ASSERT_FALSE(moves.empty());
            Slide(moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)]);
        }
    }

    // Takes the keyboard cursor to a board cell.
    void CursorTo(std::int32_t column, std::int32_t row)
    {
        TKeyboardPlay& keys = Assist().Keyboard();
        if (!keys.Shown()) {
            Key(*form, Qt::Key_Right);
        }
        while (keys.Column() != column) {
            Key(*form, keys.Column() < column ? Qt::Key_Right : Qt::Key_Left);
        }
        while (keys.Row() != row) {
            Key(*form, keys.Row() < row ? Qt::Key_Down : Qt::Key_Up);
        }
    }

    static Qt::Key Arrow(char direction)
    {
        switch (direction) {
        case 'L': return Qt::Key_Left;
        case 'R': return Qt::Key_Right;
        case 'U': return Qt::Key_Up;
        default: return Qt::Key_Down;
        }
    }

    // The move made with the keys: to the block, pick it up, slide, put down.
    void KeyMove(const TMove& move, Qt::Key putDown = Qt::Key_Space)
    {
        const TBlock* block = FindBlock(*form, move.Letter);
        ASSERT_NE(block, nullptr);
        CursorTo(block->Col - 4, block->Row - 4);
        Key(*form, Qt::Key_Space);
        ASSERT_TRUE(Assist().Keyboard().Carrying()) << move.Letter;
        for (std::int32_t i = 0; i < move.Distance; ++i) {
            Key(*form, Arrow(move.Direction));
        }
        Key(*form, putDown);
    }
};
