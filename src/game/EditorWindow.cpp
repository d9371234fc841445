/*
 * Keeps the editor's position, its board widget and the dialog around them. TEditedPosition holds
 * the blocks in placing order and checks each placement against the 4 x 5 board, the one 2 x 2
 * block and the block limit. TEditorBoard turns clicks and keys at its cell cursor into placing or
 * taking off, and emits Changed after each edit that changes the position. TEditorWindow owns the
 * position, and the board holds a reference to it, so both see the same blocks; each change asks
 * the solver for a new verdict. Lines() is the one text that both the solver and the saved pack
 * receive.
 */
#include "game/EditorWindow.h"

#include "model/Pack.h"
#include "model/Solver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>

// A plain scan in placing order. Place never lets blocks overlap, so at most one block matches.
// Example: a block at Col 1 with Wide 2 covers columns 1 and 2; column 3 fails the strict
// less-than.
std::optional<std::size_t> TEditedPosition::BlockAt(std::int32_t col, std::int32_t row) const
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TEditedBlock& block = blocks[i];
        if (col >= block.Col && col < block.Col + block.Wide && row >= block.Row && row < block.Row + block.High) {
            return i;
        }
    }
    return std::nullopt;
}

bool TEditedPosition::Place(const TEditedBlock& block)
{
    // Refuses when the limit is reached, when a side is not 1 or 2, or when the block would stick
    // out. Example: a 2-wide block at Col 3 gives 3 + 2 = 5 > Columns, so it is refused.
    if (blocks.size() >= MaxBlocks || block.Wide < 1 || block.Wide > 2 || block.High < 1 || block.High > 2 ||
        block.Col < 0 || block.Row < 0 || block.Col + block.Wide > Columns || block.Row + block.High > Rows) {
        return false;
    }
    // The same lambda is both the test of the new block and the predicate over the blocks already
    // placed, so a second 2 x 2 block is refused.
    const auto square = [](const TEditedBlock& b) { return b.Wide == 2 && b.High == 2; };
    if (square(block) && std::any_of(blocks.begin(), blocks.end(), square)) {
        return false;
    }
    // Every cell the block would cover must be free; the first covered cell refuses and leaves the
    // blocks unchanged.
    for (std::int32_t c = block.Col; c < block.Col + block.Wide; ++c) {
        for (std::int32_t r = block.Row; r < block.Row + block.High; ++r) {
            if (BlockAt(c, r)) {
                return false;
            }
        }
    }
    // Appended at the end, so its letter in Lines and on the board follows all the earlier blocks.
    blocks.push_back(block);
    return true;
}

bool TEditedPosition::Remove(std::int32_t col, std::int32_t row)
{
    const auto at = BlockAt(col, row);
    if (!at) {
        return false;
    }
    // Erasing moves every later block down one place, so their letters change: taking off A makes
    // the old B the new A.
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(*at));
    return true;
}

// Each block line is "letter wide high col row"; example: a 2 x 2 block placed first at column 1,
// row 0 gives "A 2 2 1 0". MaxBlocks keeps the letters within A to J.
std::vector<std::string> TEditedPosition::Lines() const
{
    std::vector<std::string> lines;
    char letter = 'A';
    for (const TEditedBlock& block : blocks) {
        lines.push_back(std::string(1, letter++) + " " + std::to_string(block.Wide) + " " + std::to_string(block.High) +
                        " " + std::to_string(block.Col) + " " + std::to_string(block.Row));
    }
    // The exit line names the side and the two cells of the opening; with side 'D' it reads "Z D 1
    // 2", with 'L' or 'R' it reads "Z L 2 3".
    lines.push_back("Z " + std::string(1, exitSide) + " " + std::to_string(ExitFirst()) + " " +
                    std::to_string(ExitFirst() + 1));
    return lines;
}

std::optional<std::int32_t> FewestMovesOf(const TEditedPosition& position)
{
    const auto& blocks = position.Blocks();
    // Without a 2 x 2 block there is nothing to take out, so the solver is not asked at all.
    if (std::none_of(blocks.begin(), blocks.end(), [](const TEditedBlock& b) { return b.Wide == 2 && b.High == 2; })) {
        return std::nullopt;
    }
    const auto path = Solve(position.Lines());
    if (!path) {
        return std::nullopt;
    }
    // The fewest moves is the length of the path the solver returns.
    return static_cast<std::int32_t>(path->size());
}

TEditorBoard::TEditorBoard(TEditedPosition& edited, QWidget* parent) : QWidget(parent), position(edited)
{
    // Strong focus lets a click or Tab give the board the keys; the fixed size keeps the cell
    // arithmetic in CellAt true.
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize TEditorBoard::sizeHint() const
{
    // With Cell 40 and Margin 14 this is 4 * 40 + 28 = 188 by 5 * 40 + 28 = 228 pixels.
    return {TEditedPosition::Columns * Cell + 2 * Margin, TEditedPosition::Rows * Cell + 2 * Margin};
}

std::optional<QPoint> TEditorBoard::CellAt(const QPoint& point) const
{
    const int x = point.x() - Margin;
    const int y = point.y() - Margin;
    // Points in the margin or beyond the grid give no cell. Example: (60, 100) becomes (46, 86)
    // after the margin, which is cell (1, 2).
    if (x < 0 || y < 0 || x >= TEditedPosition::Columns * Cell || y >= TEditedPosition::Rows * Cell) {
        return std::nullopt;
    }
    return QPoint(x / Cell, y / Cell);
}

QPoint TEditorBoard::CellCentre(std::int32_t col, std::int32_t row) const
{
    // Example: cell (0, 0) has its centre at (34, 34).
    return {Margin + col * Cell + Cell / 2, Margin + row * Cell + Cell / 2};
}

void TEditorBoard::SetShape(std::int32_t wide, std::int32_t high)
{
    shape.Wide = wide;
    shape.High = high;
    // ShapeChanged lets the window's block list follow a shape chosen by key.
    emit ShapeChanged();
}

void TEditorBoard::Toggle(std::int32_t col, std::int32_t row)
{
    TEditedBlock block = shape;
    block.Col = col;
    block.Row = row;
    // Removing comes first: on a covered cell the block is taken off and nothing is placed. Only
    // on a free cell is the chosen shape tried, and a refused placement changes nothing and emits
    // nothing.
    if (position.Remove(col, row) || position.Place(block)) {
        emit Changed();
    }
    // Redrawn even when nothing changed, because the cursor may have moved to this cell.
    update();
}

void TEditorBoard::mousePressEvent(QMouseEvent* event)
{
    // A click hands the keys to the board, so keyboard play picks up where the mouse was.
    setFocus(Qt::MouseFocusReason);
    const auto cell = CellAt(event->position().toPoint());
    if (!cell) {
        return;
    }
    // The cursor jumps to the clicked cell whichever button was pressed.
    cursor = *cell;
    if (event->button() == Qt::RightButton) {
        // The right button only ever takes off.
        if (position.Remove(cell->x(), cell->y())) {
            emit Changed();
        }
        update();
    } else if (event->button() == Qt::LeftButton) {
        Toggle(cell->x(), cell->y());
    }
}

void TEditorBoard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // Each arrow key keeps the cursor on the board's cells.
        cursor.setX(std::max(0, cursor.x() - 1));
        break;
    case Qt::Key_Right:
        cursor.setX(std::min(TEditedPosition::Columns - 1, cursor.x() + 1));
        break;
    case Qt::Key_Up:
        cursor.setY(std::max(0, cursor.y() - 1));
        break;
    case Qt::Key_Down:
        cursor.setY(std::min(TEditedPosition::Rows - 1, cursor.y() + 1));
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Toggle(cursor.x(), cursor.y());
        // Returns without the update below, since Toggle has already asked for one.
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (position.Remove(cursor.x(), cursor.y())) {
            emit Changed();
        }
        break;
    // The keys 1 to 4 give the same shapes, in the same order, as the block list's entries.
    case Qt::Key_1:
        SetShape(1, 1);
        break;
    case Qt::Key_2:
        SetShape(1, 2);
        break;
    case Qt::Key_3:
        SetShape(2, 1);
        break;
    case Qt::Key_4:
        SetShape(2, 2);
        break;
    default:
        // Other keys go to the base class, which lets them travel on to the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

void TEditorBoard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The margin is painted in the colour the opening's gap uses later, so the gap reads as a hole
    // in the wall.
    painter.fillRect(rect(), QColor(0, 96, 48));
    const QRect boardRect(Margin, Margin, TEditedPosition::Columns * Cell, TEditedPosition::Rows * Cell);
    painter.fillRect(boardRect, QColor(0, 128, 64));
    painter.setPen(QColor(0, 150, 75));
    // Only the inner grid lines, from 1 to Columns - 1; the wall draws the outer edge.
    for (int c = 1; c < TEditedPosition::Columns; ++c) {
        painter.drawLine(boardRect.left() + c * Cell, boardRect.top(), boardRect.left() + c * Cell, boardRect.bottom());
    }
    for (int r = 1; r < TEditedPosition::Rows; ++r) {
        painter.drawLine(boardRect.left(), boardRect.top() + r * Cell, boardRect.right(), boardRect.top() + r * Cell);
    }
    // The wall, with a gap where the 2 x 2 block goes out.
    painter.setPen(QPen(QColor(240, 220, 160), 4));
    // Widened by 2 on every side, so the 4-pixel pen lies over the margin rather than the cells.
    painter.drawRect(boardRect.adjusted(-2, -2, 2, 2));
    // The gap is two cells long from ExitFirst. Example: for 'D' the first cell is 1, so the gap
    // spans columns 1 and 2 in the bottom margin. The default case serves 'R'.
    const int first = position.ExitFirst();
    QRect gap;
    switch (position.ExitSide()) {
    case 'U': gap = QRect(boardRect.left() + first * Cell, 0, 2 * Cell, Margin); break;
    case 'D': gap = QRect(boardRect.left() + first * Cell, boardRect.bottom() + 1, 2 * Cell, Margin); break;
    case 'L': gap = QRect(0, boardRect.top() + first * Cell, Margin, 2 * Cell); break;
    default: gap = QRect(boardRect.right() + 1, boardRect.top() + first * Cell, Margin, 2 * Cell); break;
    }
    painter.fillRect(gap, QColor(0, 96, 48));

    // The letter comes from the block's index, the same lettering as Lines.
    for (std::size_t i = 0; i < position.Blocks().size(); ++i) {
        const TEditedBlock& block = position.Blocks()[i];
        const QRect area(boardRect.left() + block.Col * Cell + 2, boardRect.top() + block.Row * Cell + 2,
                         block.Wide * Cell - 4, block.High * Cell - 4);
        const bool square = block.Wide == 2 && block.High == 2;
        // A 2 x 2 block is red, a 1 x 1 block (Wide equals High) yellow, and a tall or wide block
        // blue.
        const QColor fill = square ? QColor(200, 40, 40) : block.Wide == block.High ? QColor(230, 190, 60)
                                                                                 : QColor(90, 140, 220);
        painter.setPen(QPen(fill.darker(160), 2));
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 5, 5);
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QString(QChar('A' + static_cast<int>(i))));
    }
    // The dashed outline shows the next shape's size at the cursor, and only while the board has
    // the keys.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2, Qt::DashLine));
        painter.drawRect(boardRect.left() + cursor.x() * Cell + 1, boardRect.top() + cursor.y() * Cell + 1,
                         shape.Wide * Cell - 2, shape.High * Cell - 2);
    }
}

TEditorWindow::TEditorWindow(QWidget* parent, std::filesystem::path file)
    : QDialog(parent), packFile(std::move(file)), board(new TEditorBoard(position, this)),
      shapes(new QComboBox(this)), opening(new QComboBox(this)), verdict(new QLabel(this)), outcome(new QLabel(this)),
      nameEdit(new QLineEdit(this)), saveButton(new QPushButton("Save to your pack", this))
{
    setWindowTitle("Puzzle Editor");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(board, 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    auto* help = new QLabel("Click a free cell to place a block there, click a block to take it off (the right "
                            "button only takes off). Keys: arrows move the cursor, Space places or takes off, "
                            "Delete takes off, 1-4 choose the block.",
                            this);
    help->setWordWrap(true);
    side->addWidget(help);
    auto* form = new QFormLayout;
    // The entries' order matches the rows of shapeSizes below.
    shapes->addItems({"1 x 1", "1 x 2 (tall)", "2 x 1 (wide)", "2 x 2"});
    form->addRow("Block:", shapes);
    // The entries' order matches the string "DULR" below: Bottom is 'D', Top 'U', Left 'L' and
    // Right 'R'.
    opening->addItems({"Bottom", "Top", "Left", "Right"});
    form->addRow("Opening:", opening);
    form->addRow("Name:", nameEdit);
    side->addLayout(form);
    verdict->setWordWrap(true);
    QFont bold = verdict->font();
    bold.setBold(true);
    verdict->setFont(bold);
    side->addWidget(verdict);
    auto* clear = new QPushButton("Clear", this);
    side->addWidget(clear);
    side->addWidget(saveButton);
    outcome->setWordWrap(true);
    side->addWidget(outcome);
    side->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    side->addWidget(buttons);
    layout->addLayout(side, 1);

    // Enter belongs to the board (placing a block), never to a default button.
    saveButton->setAutoDefault(false);
    clear->setAutoDefault(false);
    static constexpr std::int32_t shapeSizes[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    // Activated fires only on the player's choice. Focus returns to the board so the keys go on
    // working after using the list.
    connect(shapes, &QComboBox::activated, this, [this](int index) {
        board->SetShape(shapeSizes[index][0], shapeSizes[index][1]);
        board->setFocus();
    });
    connect(board, &TEditorBoard::ShapeChanged, this, [this] {
        for (int i = 0; i < 4; ++i) {
            // Setting the index does not emit activated, so this does not call SetShape back.
            if (shapeSizes[i][0] == board->Shape().Wide && shapeSizes[i][1] == board->Shape().High) {
                shapes->setCurrentIndex(i);
            }
        }
    });
    // The opening changes what the solver can reach, so the verdict is computed again.
    connect(opening, &QComboBox::currentIndexChanged, this, [this](int index) {
        position.SetExitSide("DULR"[index]);
        board->update();
        Update();
    });
    connect(board, &TEditorBoard::Changed, this, [this] { Update(); });
    connect(clear, &QPushButton::clicked, this, [this] {
        position.Clear();
        board->update();
        Update();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    nameEdit->setText("My puzzle");
    board->setFocus();
    // Gives the empty position its verdict as the dialog opens.
    Update();
}

void TEditorWindow::Update()
{
    // The last save message is cleared on every change, so it never describes a position that has
    // since been edited.
    outcome->clear();
    const auto fewest = FewestMovesOf(position);
    if (fewest) {
        verdict->setText(QString("Can be won in %1 moves.").arg(*fewest));
    } else if (std::none_of(position.Blocks().begin(), position.Blocks().end(),
                            [](const TEditedBlock& b) { return b.Wide == 2 && b.High == 2; })) {
        verdict->setText("Cannot be won: place the 2 x 2 block.");
    } else {
        verdict->setText("Cannot be won.");
    }
}

bool TEditorWindow::Save()
{
    // Each refusal shows its reason and makes Save return false.
    const auto refuse = [this](const QString& why) {
        outcome->setText("Not saved: " + why);
        return false;
    };
    const auto fewest = FewestMovesOf(position);
    if (!fewest) {
        return refuse("this position cannot be won.");
    }
    // Simplified trims the name and collapses its inner spaces, so the duplicate check below
    // compares names in that form.
    const QString name = nameEdit->text().simplified();
    if (name.isEmpty()) {
        return refuse("give the puzzle a name.");
    }
    TPack pack;
    std::error_code error;
    // With the error_code form, a failure to check the file counts as no file, and a fresh pack is
    // started.
    if (std::filesystem::exists(packFile, error)) {
        try {
            pack = ReadPack(packFile);
        } catch (const EPackError& refusal) {
            // Writing over a pack that cannot be read would lose its puzzles.
            return refuse(QString::fromStdString(refusal.what()));
        }
    } else {
        pack.Title = "Your puzzles";
    }
    const std::string wanted = name.toStdString();
    // Names must be unique within the pack; the match is exact after simplifying.
    if (std::any_of(pack.Puzzles.begin(), pack.Puzzles.end(), [&](const TPackPuzzle& p) { return p.Name == wanted; })) {
        return refuse(QString("your pack already has a puzzle named \"%1\".").arg(name));
    }
    pack.Puzzles.push_back({wanted, *fewest, position.Lines()});
    const std::string text = PackText(pack);
    try {
        // What is written must read back as a proven pack.
        ParsePack(text, packFile.string());
    } catch (const EPackError& refusal) {
        return refuse(QString::fromStdString(refusal.what()));
    }
    // A failure to create the folders is left to show up when the file is opened.
    std::filesystem::create_directories(packFile.parent_path(), error);
    // QSaveFile writes to a temporary file and replaces the pack only on commit, so a failed write
    // leaves the old pack whole.
    QSaveFile out(QString::fromStdString(packFile.string()));
    // A short write counts as failure, as does a failed open or commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) !=
                                               static_cast<qint64>(text.size()) || !out.commit()) {
        return refuse(out.errorString());
    }
    outcome->setText(QString("Saved \"%1\" (%2 moves) to %3.")
                         .arg(name)
                         .arg(*fewest)
                         .arg(QString::fromStdString(packFile.string())));
    return true;
}
