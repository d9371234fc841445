#pragma once
// The puzzle window (P): every pack found, each puzzle with the fewest moves
// it can be won in and the player's own best; choosing one plays it.

#include "game/Bests.h"
#include "model/Pack.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The folders the game reads packs from: the build tree's data/packs beside
// the program when it runs from there, the installed ones, the player's own.
std::vector<std::filesystem::path> GamePackFolders();

class TPuzzleWindow : public QDialog {
    Q_OBJECT
public:
    enum Column { NameColumn, FewestColumn, BestColumn, ColumnCount };
    using TPlay = std::function<void(const TPack& pack, const TPackPuzzle& puzzle)>;

    TPuzzleWindow(QWidget* parent, TPlay play);

    // Reads the packs again (the editor may have added to the player's own)
    // and the player's bests.
    void Fill(const TPackShelf& shelf, const std::vector<TWin>& wins, const QString& text);

    QTreeWidget* Tree() const { return tree; }
    QLabel* Problem() const { return problem; }
    // Plays the puzzle of the item; false for a pack's own row.
    bool PlayItem(QTreeWidgetItem* item);

private:
    TPlay play;
    TPackShelf shown;
    QTreeWidget* tree;
    QLabel* problem;
};
