#include "AssistTestSupport.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QPushButton>

namespace {

// Puzzle 1 as a screen reader must hear it, read off the catalogue's lines
// ("A 1 1 0 0": letter, cells wide, cells high, column and row from 0).
struct TNamedBlock {
    char letter;
    int wide;
    int high;
    int column;
    int row;
    const char* name;
};
constexpr TNamedBlock PuzzleOne[] = {
    {'A', 1, 1, 0, 0, "block A, 1 by 1, column 1, row 1"}, {'B', 1, 1, 1, 0, "block B, 1 by 1, column 2, row 1"},
    {'C', 1, 1, 2, 0, "block C, 1 by 1, column 3, row 1"}, {'D', 1, 1, 3, 0, "block D, 1 by 1, column 4, row 1"},
    {'E', 1, 2, 0, 1, "block E, 1 by 2, column 1, row 2"}, {'F', 2, 2, 1, 1, "block F, 2 by 2, column 2, row 2"},
    {'G', 1, 2, 3, 1, "block G, 1 by 2, column 4, row 2"}, {'H', 2, 1, 0, 3, "block H, 2 by 1, column 1, row 4"},
    {'I', 2, 1, 2, 3, "block I, 2 by 1, column 3, row 4"}, {'J', 2, 1, 1, 4, "block J, 2 by 1, column 2, row 5"},
};

class BoardAccessibleTest : public AssistTest {
protected:
    QAccessibleInterface& Board()
    {
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(form->PaintBox1);
        EXPECT_NE(board, nullptr);
        return *board;
    }
    QStringList ChildNames()
    {
        QStringList names;
        for (int i = 0; i < Board().childCount(); ++i) {
            names << Board().child(i)->text(QAccessible::Name);
        }
        return names;
    }
    QAccessibleInterface* Named(const QString& name)
    {
        for (int i = 0; i < Board().childCount(); ++i) {
            if (Board().child(i)->text(QAccessible::Name) == name) {
                return Board().child(i);
            }
        }
        return nullptr;
    }
    QString Told() { return Board().text(QAccessible::Description); }
};

} // namespace

TEST_F(BoardAccessibleTest, TheBoardIsNamedFocusableAndNamesEveryBlockWhereItStands)
{
    QAccessibleInterface& board = Board();
    EXPECT_EQ(board.text(QAccessible::Name), "Board");
    EXPECT_EQ(board.role(), QAccessible::Canvas);
    EXPECT_TRUE(board.state().focusable);
    ASSERT_EQ(board.childCount(), static_cast<int>(std::size(PuzzleOne)));
    for (const TNamedBlock& expected : PuzzleOne) {
        SCOPED_TRACE(expected.name);
        QAccessibleInterface* block = Named(expected.name);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->role(), QAccessible::Graphic);
        EXPECT_EQ(block->parent(), &board);
        // In the catalogue's order.
        EXPECT_EQ(board.indexOfChild(block), &expected - PuzzleOne);
        // The middle of the block's cells, on the screen, is the block.
        const QPoint middle(form->shiftX() + CellSize * expected.column + CellSize * expected.wide / 2,
                            form->shiftY() + CellSize * expected.row + CellSize * expected.high / 2);
        QAccessibleInterface* there = board.childAt(form->PaintBox1->mapToGlobal(middle).x(),
                                                    form->PaintBox1->mapToGlobal(middle).y());
        ASSERT_NE(there, nullptr);
        EXPECT_EQ(there->text(QAccessible::Name), expected.name);
        EXPECT_EQ(block->rect().size(), QSize(CellSize * expected.wide, CellSize * expected.high));
    }
}

TEST_F(BoardAccessibleTest, TheCursorThePickedUpBlockAMoveARefusalAndTheWinAreTold)
{
    // J, the only block that can move at the start, is picked up with the keys.
    CursorTo(1, 4);
    // Blocks first, then the cursor, then the block picked up.
    EXPECT_EQ(ChildNames().mid(10), QStringList{"cursor, column 2, row 5"});
    EXPECT_EQ(Board().child(10)->role(), QAccessible::Cursor);
    Key(*form, Qt::Key_Space);
    ASSERT_TRUE(Assist().Keyboard().Carrying());
    EXPECT_EQ(ChildNames().mid(10),
              (QStringList{"cursor, column 2, row 5", "picked up: block J, 2 by 1, column 2, row 5"}));
    EXPECT_TRUE(Named("block J, 2 by 1, column 2, row 5")->state().selected);
    EXPECT_FALSE(Named("block A, 1 by 1, column 1, row 1")->state().selected);

    // Up is blocked by H and I: the refusal is told, nothing moves. (The
    // events that carry these to a reader are read off the bus by the
    // accessibility test under X.)
    Key(*form, Qt::Key_Up);
    EXPECT_EQ(Told(), "Block J cannot move up");
    Key(*form, Qt::Key_Right);
    Key(*form, Qt::Key_Space);
    EXPECT_EQ(form->movedSteps(), 1);
    EXPECT_EQ(Told(), "Block J moved right by 1. Moves: 1");
    EXPECT_NE(Named("block J, 2 by 1, column 3, row 5"), nullptr);
    EXPECT_EQ(Named("block J, 2 by 1, column 2, row 5"), nullptr);
    EXPECT_EQ(ChildNames().mid(10), QStringList{"cursor, column 3, row 5"});

    // Undone, the move is told the way it goes back.
    Key(*form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->movedSteps(), 0);
    EXPECT_EQ(Told(), "Block J moved left by 1. Moves: 0");
    EXPECT_NE(Named("block J, 2 by 1, column 2, row 5"), nullptr);

    // The win, with the keys; afterwards no cursor is offered.
    for (const TMove& move : SolvePuzzle(*form->puzzles, 1)) {
        KeyMove(move);
    }
    ASSERT_TRUE(form->solved());
    EXPECT_EQ(Told(), "Puzzle Solved! Moves: 10");
    EXPECT_TRUE(Assist().Keyboard().Shown());
    EXPECT_EQ(ChildNames().size(), 10) << ChildNames().join(" | ").toStdString();
}

TEST_F(BoardAccessibleTest, TheWindowOffersItsControlsAndNoHiddenHelper)
{
    form->show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    std::vector<QObject*> offered;
    for (int i = 0; i < window->childCount(); ++i) {
        offered.push_back(window->child(i)->object());
        EXPECT_EQ(window->indexOfChild(window->child(i)), i);
    }
    for (QObject* control : std::initializer_list<QObject*>{form->Label1, form->ComboBox1, form->btReset,
                                                            form->btConfig, form->btAbout, form->btInternet,
                                                            form->PaintBox1, form->StatusBar1}) {
        EXPECT_NE(std::find(offered.begin(), offered.end(), control), offered.end())
            << control->metaObject()->className();
    }
    EXPECT_EQ(std::find(offered.begin(), offered.end(), static_cast<QObject*>(form->Memo1)), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), static_cast<QObject*>(form->Button1)), offered.end());
    // The tool buttons show pictures: their names are what they do.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->btReset)->text(QAccessible::Name), "Play again");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->btInternet)->text(QAccessible::Name),
              "World Records in Internet");
}
