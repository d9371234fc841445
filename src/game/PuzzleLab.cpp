/*
 * Opens the puzzle list and the editor as windows owned by the game window, made at the first ask
 * and reused afterwards, and hands a chosen puzzle to the game. The list is filled again on every
 * open from the game's pack folders and the stored bests. The puzzle window calls Play back
 * through the callback given to it here.
 */
#include "game/PuzzleLab.h"

#include "game/main.h"

std::filesystem::path TPuzzleLab::OwnPackFile()
{
    // Because GamePackFolders takes in every folder of PackFolders, what the editor saves here
    // also shows up in the puzzle list at its next open.
    return PackFolders().back() / "your-puzzles.pack";
}

void TPuzzleLab::OpenPuzzles()
{
    // QPointer turns null once the window is destroyed, so a window closed for good is simply
    // built again here.
    if (!puzzleWindow) {
        puzzleWindow = new TPuzzleWindow(&form, [this](const TPack& pack, const TPackPuzzle& puzzle) {
            Play(pack, puzzle);
        });
    }
    QString error;
    const auto list = TBestsStore(TBestsStore::DefaultPath()).Load(&error);
    // If the bests cannot be read, the list still opens, with no bests and this reason shown above
    // the tree.
    const QString problem = list ? QString() : QString("Your bests could not be read: %1.").arg(error);
    puzzleWindow->Fill(ReadPacks(GamePackFolders()), list ? list->wins : std::vector<TWin>{}, problem);
    puzzleWindow->show();
    puzzleWindow->raise();
    puzzleWindow->activateWindow();
}

void TPuzzleLab::OpenEditor()
{
    if (!editorWindow) {
        editorWindow = new TEditorWindow(&form, OwnPackFile());
    }
    editorWindow->show();
    editorWindow->raise();
    editorWindow->activateWindow();
}

void TPuzzleLab::Play(const TPack& pack, const TPackPuzzle& puzzle)
{
    // A drag in progress is ended before the game replaces the board under it.
    if (form.Dragging()) {
        form.CancelDrag();
    }
    // Copied: the game start may refill the window that holds them.
    const std::vector<std::string> lines = puzzle.Lines;
    form.Game().SelectLines(lines, pack.Title, puzzle.Name);
    form.activateWindow();
    form.GiveFocusToBoard();
}
