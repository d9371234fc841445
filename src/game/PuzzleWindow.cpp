/*
 * Lists every pack found as a tree of packs and their puzzles, with each puzzle's fewest moves and
 * the player's best, and plays the one chosen. Fill keeps its own copy of the shelf. Each puzzle
 * row stores its pack and puzzle indices into that copy, and PlayItem reads them back, checks
 * them, closes the dialog and hands references into the copy to the play callback. GamePackFolders
 * decides which folders the caller reads packs from.
 */
#include "game/PuzzleWindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where a puzzle's row points: pack and puzzle, by index into the shelf.
constexpr int PackRole = Qt::UserRole;
// Both roles are set on the name column only, and only on puzzle rows, never on pack rows.
constexpr int PuzzleRole = Qt::UserRole + 1;

} // namespace

// The folder beside the program comes first, then PackFolders in their own order. A folder already
// in the list is skipped, so a folder beside the program that is also in PackFolders appears only
// once.
std::vector<std::filesystem::path> GamePackFolders()
{
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path beside =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "data" / "packs";
    // With the error_code overload, a folder that cannot be checked counts as absent instead of
    // throwing.
    std::error_code error;
    if (std::filesystem::is_directory(beside, error)) {
        folders.push_back(beside);
    }
    for (const auto& folder : PackFolders()) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

TPuzzleWindow::TPuzzleWindow(QWidget* parent, TPlay onPlay)
    : QDialog(parent), play(std::move(onPlay)), tree(new QTreeWidget(this)), problem(new QLabel(this))
{
    setWindowTitle("Puzzles");
    auto* layout = new QVBoxLayout(this);
    problem->setWordWrap(true);
    problem->hide();
    layout->addWidget(problem);

    tree->setColumnCount(ColumnCount);
    tree->setHeaderLabels({"Puzzle", "Fewest possible", "Your best"});
    tree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(FewestColumn, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(BestColumn, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setRootIsDecorated(true);
    tree->setAllColumnsShowFocus(true);
    layout->addWidget(tree);
    // Enter or a double click on a puzzle plays it.
    connect(tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { PlayItem(item); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* playButton = buttons->addButton("Play", QDialogButtonBox::AcceptRole);
    // Not made the default button, so Enter is left to the tree, whose itemActivated plays the
    // current puzzle.
    playButton->setAutoDefault(false);
    connect(playButton, &QPushButton::clicked, this, [this] { PlayItem(tree->currentItem()); });
    // Only Close has the reject role; Play does not go through accepted, because its clicked
    // signal calls PlayItem directly.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 520);
}

void TPuzzleWindow::Fill(const TPackShelf& shelf, const std::vector<TWin>& wins, const QString& text)
{
    // Kept as a copy because the stored indices and the references passed to play point into it. A
    // later Fill replaces it, so a callee must copy anything it keeps.
    shown = shelf;
    QStringList problems;
    if (!text.isEmpty()) {
        problems.append(text);
    }
    for (const std::string& refusal : shelf.Refused) {
        problems.append(QString::fromStdString(refusal));
    }
    // The caller's text comes first, then one line for each refused pack; the label stays hidden
    // when there is none.
    problem->setText(problems.join('\n'));
    problem->setVisible(!problems.isEmpty());

    // Bests are matched by pack title and puzzle name, not by file, so two packs with the same
    // title share their bests.
    const auto bests = BestsByPackPuzzle(wins);
    tree->clear();
    for (std::size_t p = 0; p < shown.Packs.size(); ++p) {
        const TPack& pack = shown.Packs[p];
        const QString title = QString::fromStdString(pack.Title);
        auto* packItem = new QTreeWidgetItem(tree, {title, QString(), QString()});
        packItem->setToolTip(NameColumn, QString::fromStdString(shown.Files[p].string()));
        for (std::size_t i = 0; i < pack.Puzzles.size(); ++i) {
            const TPackPuzzle& puzzle = pack.Puzzles[i];
            const QString name = QString::fromStdString(puzzle.Name);
            const auto best = bests.find({title, name});
            // A puzzle counts as won only when a best exists and it holds a move count; otherwise
            // its Best column shows "-".
            const bool won = best != bests.end() && best->second.fewestMoves;
            auto* item = new QTreeWidgetItem(
                packItem, {name, QString::number(puzzle.Fewest), won ? QString::number(*best->second.fewestMoves) : "-"});
            item->setTextAlignment(FewestColumn, Qt::AlignCenter);
            item->setTextAlignment(BestColumn, Qt::AlignCenter);
            item->setData(NameColumn, PackRole, static_cast<int>(p));
            item->setData(NameColumn, PuzzleRole, static_cast<int>(i));
        }
    }
    tree->expandAll();
    // The first puzzle of the first pack becomes current. If that pack is empty, nothing is
    // current, and Play does nothing until a puzzle is picked.
    if (QTreeWidgetItem* first = tree->topLevelItem(0); first != nullptr && first->childCount() > 0) {
        tree->setCurrentItem(first->child(0));
    }
}

bool TPuzzleWindow::PlayItem(QTreeWidgetItem* item)
{
    // Pack rows have no parent and no index roles, so they play nothing.
    if (item == nullptr || item->parent() == nullptr) {
        return false;
    }
    const auto p = static_cast<std::size_t>(item->data(NameColumn, PackRole).toInt());
    const auto i = static_cast<std::size_t>(item->data(NameColumn, PuzzleRole).toInt());
    // For a row without the roles, toInt yields 0. This range check keeps a bad index from
    // reaching the shelf.
    if (p >= shown.Packs.size() || i >= shown.Packs[p].Puzzles.size()) {
        return false;
    }
    // The window goes first, so the board gets the keys back.
    accept();
    // The callee gets references into shown, which stays valid until the next Fill.
    play(shown.Packs[p], shown.Packs[p].Puzzles[i]);
    return true;
}
