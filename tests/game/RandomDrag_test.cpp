#include "GameTestSupport.h"

#include <QEvent>
#include <array>
#include <map>
#include <random>

// Long random streams of presses, moves and releases of every button, with
// releases that never arrive and the window losing the focus or being hidden,
// fed to the board. Whenever no drag is in progress the map, the block list
// and the block rectangles agree and no two blocks share a cell; during a
// drag the map and the count stay as they were; the count rises by exactly one
// for every block that has changed its cell between two idle states.

namespace {

using TCells = std::map<char, std::pair<std::int32_t, std::int32_t>>;

TCells CellsOf(const TForm1& form)
{
    TCells cells;
    for (const auto& block : form.board->Blocks) {
        cells[block->Letter()] = {block->Col, block->Row};
    }
    return cells;
}

using TGrid = std::array<char, TMap::Columns * TMap::Rows>;

TGrid GridOf(const TForm1& form)
{
    TGrid grid{};
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            grid[static_cast<std::size_t>(c * TMap::Rows + r)] = form.map().Cell(c, r);
        }
    }
    return grid;
}

// The position part of Consistent, cheap enough to run after every event:
// each block sits on its cell, the map holds each letter exactly on its
// block's cells and nowhere else, and no two blocks overlap.
::testing::AssertionResult PositionAgrees(const TForm1& form)
{
    std::map<char, std::int32_t> letterCells;
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            ++letterCells[form.map().Cell(c, r)];
        }
    }
    std::array<char, TMap::Columns * TMap::Rows> owner{};
    for (const auto& block : form.board->Blocks) {
        const TBlock& b = *block;
        const std::int32_t left = form.shiftX() + CellSize * (b.Col - 4);
        const std::int32_t top = form.shiftY() + CellSize * (b.Row - 4);
        if (b.Left != left || b.Top != top || b.Right != left + CellSize * b.CellsWide ||
            b.Bottom != top + CellSize * b.CellsHigh) {
            return ::testing::AssertionFailure() << b.Letter() << " drawn at " << b.Left << "," << b.Top
                                                 << " off its cell " << b.Col << "," << b.Row;
        }
        for (std::int32_t c = b.Col; c < b.Col + b.CellsWide; ++c) {
            for (std::int32_t r = b.Row; r < b.Row + b.CellsHigh; ++r) {
                if (c < 0 || c >= TMap::Columns || r < 0 || r >= TMap::Rows) {
                    return ::testing::AssertionFailure() << b.Letter() << " off the map at " << c << "," << r;
                }
                char& cell = owner[static_cast<std::size_t>(c * TMap::Rows + r)];
                if (cell != 0) {
                    return ::testing::AssertionFailure() << b.Letter() << " overlaps " << cell << " at " << c << ","
                                                         << r;
                }
                cell = b.Letter();
                if (form.map().Cell(c, r) != b.Letter()) {
                    return ::testing::AssertionFailure() << b.Letter() << " not on the map at " << c << "," << r;
                }
            }
        }
        if (letterCells[b.Letter()] != b.CellsWide * b.CellsHigh) {
            return ::testing::AssertionFailure() << b.Letter() << " holds " << letterCells[b.Letter()]
                                                 << " map cells";
        }
    }
    return ::testing::AssertionSuccess();
}

// The blocks, or only those the map lets slide somewhere.
std::vector<const TBlock*> Blocks(const TForm1& form, bool movableOnly)
{
    std::vector<const TBlock*> result;
    for (const auto& block : form.board->Blocks) {
        bool movable = !movableOnly;
        for (const char direction : {'L', 'R', 'U', 'D'}) {
            movable = movable || form.map().MoveRange(block->Letter(), direction, block->CellsWide, block->CellsHigh) > 0;
        }
        if (movable) {
            result.push_back(block.get());
        }
    }
    return result;
}

struct TStream {
    std::int32_t puzzle;
    std::uint32_t seed;
    std::int32_t events;
};

} // namespace

TEST_F(GameTest, RandomEventStreamsKeepMapBlocksAndCountInStep)
{
    // Only the count of sounds matters here; a picture of the screen per
    // sound would add up over thousands of moves.
    sound.snapshot = nullptr;
    const TStream streams[] = {
        {1, 1u, 2000}, {2, 7u, 2000}, {3, 42u, 2000}, {4, 5u, 2000}, {5, 11u, 2000},
        {6, 3u, 2000}, {7, 23u, 2000}, {8, 99u, 2000}, {9, 64u, 2000}, {10, 8u, 2000},
    };
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                       Qt::RightButton, Qt::MiddleButton};
    std::int32_t checked = 0;
    std::int32_t committed = 0;
    std::int32_t wins = 0;
    for (const TStream& stream : streams) {
        SCOPED_TRACE(::testing::Message() << "puzzle " << stream.puzzle << ", seed " << stream.seed);
        SelectPuzzle(stream.puzzle);
        ASSERT_TRUE(Consistent(*form));
        std::mt19937 random(stream.seed);
        const auto below = [&random](std::int32_t n) {
            return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
        };
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t pressX = 0;
        std::int32_t pressY = 0;
        Qt::MouseButtons held;
        std::int32_t moves = 0;
        std::int32_t streamCommitted = 0;
        TCells cells = CellsOf(*form);
        TGrid grid = GridOf(*form);
        sound.played.clear();
        for (std::int32_t event = 0; event < stream.events; ++event) {
            const std::int32_t kind = below(100);
            Qt::MouseButton button = buttons[below(6)];
            if (kind < 12) {
                // Mostly on a block that can slide, edges included; now and
                // then on any block or anywhere at all.
                const std::int32_t where = below(10);
                const std::vector<const TBlock*> blocks = Blocks(*form, where < 8);
                if (where < 9 && !blocks.empty()) {
                    const TBlock& block =
                        *blocks[static_cast<std::size_t>(below(static_cast<std::int32_t>(blocks.size())))];
                    x = block.Left + below(block.Right - block.Left + 1);
                    y = block.Top + below(block.Bottom - block.Top + 1);
                } else {
                    x = below(500) - 30;
                    y = below(520) - 30;
                }
                pressX = x;
                pressY = y;
                held |= button;
                mouse->Press(x, y, button);
            } else if (kind < 72) {
                if (below(2) == 0) {
                    // A whole number of cells from the press along one axis,
                    // give or take the snapping margin: the moves that commit.
                    const std::int32_t offset = CellSize * (below(5) - 2) + below(41) - 20;
                    x = below(2) == 0 ? pressX + offset : pressX;
                    y = x == pressX ? pressY + offset : pressY;
                } else {
                    const std::int32_t reach = below(4) == 0 ? 200 : 30;
                    x += below(2 * reach + 1) - reach;
                    y += below(2 * reach + 1) - reach;
                }
                mouse->Move(x, y);
            } else if (kind < 92) {
                // Mostly a button that is down; sometimes one that is not.
                if (held != Qt::NoButton && below(5) > 0) {
                    for (const Qt::MouseButton candidate : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
                        if (held.testFlag(candidate)) {
                            button = candidate;
                            break;
                        }
                    }
                }
                held &= ~Qt::MouseButtons(button);
                mouse->Release(x, y, button);
            } else if (kind < 95) {
                held &= ~Qt::MouseButtons(button);
                mouse->Lose(button);
            } else if (kind < 98) {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(form.get(), &deactivate);
            } else {
                form->hide();
                form->show();
            }
            ++checked;

            if (form->Dragging()) {
                // Nothing is committed before the release.
                ASSERT_EQ(GridOf(*form), grid) << "event " << event;
                ASSERT_EQ(form->movedSteps(), moves) << "event " << event;
                continue;
            }
            ASSERT_TRUE(PositionAgrees(*form)) << "event " << event;
            const TCells now = CellsOf(*form);
            std::int32_t changed = 0;
            for (const auto& [letter, cell] : now) {
                changed += cell != cells.at(letter) ? 1 : 0;
            }
            ASSERT_LE(changed, 1) << "event " << event;
            moves += changed;
            streamCommitted += changed;
            ASSERT_EQ(form->movedSteps(), moves) << "event " << event;
            ASSERT_EQ(form->StatusBar1->PanelText(1), QString("Moves: %1").arg(moves)) << "event " << event;
            cells = now;
            grid = GridOf(*form);
            if (event % 97 == 0) {
                ASSERT_TRUE(Consistent(*form)) << "event " << event;
            }
            if (form->solved()) {
                ASSERT_TRUE(Consistent(*form)) << "event " << event;
                ++wins;
                mouse->ReleaseAll();
                held = Qt::NoButton;
                form->btResetClick();
                moves = 0;
                cells = CellsOf(*form);
                grid = GridOf(*form);
            }
        }
        // Every committed move played the move sound once, and nothing else did.
        std::int32_t moveSounds = 0;
        for (const TPlayed& played : sound.played) {
            moveSounds += played.wav == MoveClip() ? 1 : 0;
        }
        EXPECT_EQ(moveSounds, streamCommitted);
        committed += streamCommitted;
        mouse->ReleaseAll();
        // The last release may still commit a move; a drag whose release was
        // lost ends when the window loses the focus.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(form.get(), &deactivate);
        EXPECT_EQ(form->movedSteps(), moves + (CellsOf(*form) != cells ? 1 : 0));
        EXPECT_FALSE(form->Dragging());
        EXPECT_TRUE(Consistent(*form));
    }
    RecordProperty("events", checked);
    RecordProperty("committed", committed);
    RecordProperty("wins", wins);
    // Streams that never commit a move would show nothing about the count.
    EXPECT_GT(committed, 100);
}
