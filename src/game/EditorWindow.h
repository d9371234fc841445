#pragma once
// The editor (E): blocks placed on and taken off the board with the mouse or
// the keys, the position's verdict from the solver after every change (can
// it be won, and in how few moves), and saving it into the player's own pack.

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct TEditedBlock {
    std::int32_t Wide = 1;
    std::int32_t High = 1;
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    bool operator==(const TEditedBlock&) const = default;
};

// The position being edited, in board cells (4 x 5), with its opening.
class TEditedPosition {
public:
    static constexpr std::int32_t Columns = 4;
    static constexpr std::int32_t Rows = 5;
    // Block letters run from A to J.
    static constexpr std::size_t MaxBlocks = 10;

    // The block covering the cell; none when the cell is free.
    std::optional<std::size_t> BlockAt(std::int32_t col, std::int32_t row) const;
    // Places a block with its top left cell at (col, row); false when it
    // would leave the board, cover another block, make a second 2 x 2 or one
    // block too many.
    bool Place(const TEditedBlock& block);
    // Takes off the block covering the cell; false when it is free.
    bool Remove(std::int32_t col, std::int32_t row);
    void Clear() { blocks.clear(); }

    const std::vector<TEditedBlock>& Blocks() const { return blocks; }
    // 'U', 'D', 'L' or 'R'; the opening is two cells in the middle of the side.
    char ExitSide() const { return exitSide; }
    void SetExitSide(char side) { exitSide = side; }
    std::int32_t ExitFirst() const { return exitSide == 'U' || exitSide == 'D' ? 1 : 2; }

    // The puzzle's lines: a block line a block, lettered from A in placing
    // order, then the exit line.
    std::vector<std::string> Lines() const;

private:
    std::vector<TEditedBlock> blocks;
    char exitSide = 'D';
};

// What the solver says of a position: its fewest moves, or nothing when it
// cannot be won (or has no 2 x 2 block to take out).
std::optional<std::int32_t> FewestMovesOf(const TEditedPosition& position);

class TEditorBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int Cell = 40;
    static constexpr int Margin = 14;

    explicit TEditorBoard(TEditedPosition& edited, QWidget* parent);

    QSize sizeHint() const override;
    // The board cell under a point of the widget; none off the board.
    std::optional<QPoint> CellAt(const QPoint& point) const;
    QPoint CellCentre(std::int32_t col, std::int32_t row) const;

    // The size the next block placed has.
    TEditedBlock Shape() const { return shape; }
    void SetShape(std::int32_t wide, std::int32_t high);
    QPoint Cursor() const { return cursor; }

signals:
    void Changed();
    void ShapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes off the block at the cell, or places the chosen one there.
    void Toggle(std::int32_t col, std::int32_t row);

    TEditedPosition& position;
    TEditedBlock shape;
    QPoint cursor{0, 0};
};

class TEditorWindow : public QDialog {
    Q_OBJECT
public:
    // packFile: the player's own pack, which Save adds to.
    TEditorWindow(QWidget* parent, std::filesystem::path packFile);

    TEditedPosition& Position() { return position; }
    TEditorBoard* Board() const { return board; }
    QLabel* Verdict() const { return verdict; }
    QLabel* Outcome() const { return outcome; }
    QLineEdit* NameEdit() const { return nameEdit; }
    QPushButton* SaveButton() const { return saveButton; }
    QComboBox* Opening() const { return opening; }
    const std::filesystem::path& PackFile() const { return packFile; }

    // Adds the position to the player's pack under the name given. Refused,
    // with the reason shown, when it cannot be won, has no name, or the pack
    // cannot be read or written.
    bool Save();

private:
    void Update();

    TEditedPosition position;
    std::filesystem::path packFile;
    TEditorBoard* board;
    QComboBox* shapes;
    QComboBox* opening;
    QLabel* verdict;
    QLabel* outcome;
    QLineEdit* nameEdit;
    QPushButton* saveButton;
};
