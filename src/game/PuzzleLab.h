#pragma once
// The puzzle window and the editor, opened from the game window's commands:
// a puzzle chosen is handed to the game object, which plays it on the board.

#include "game/EditorWindow.h"
#include "game/PuzzleWindow.h"

#include <QPointer>
#include <filesystem>

class TForm1;

class TPuzzleLab {
public:
    explicit TPuzzleLab(TForm1& window) : form(window) {}

    // The player's own pack, which the editor saves into.
    static std::filesystem::path OwnPackFile();

    void OpenPuzzles();
    void OpenEditor();
    // Plays a pack's puzzle in the game window.
    void Play(const TPack& pack, const TPackPuzzle& puzzle);

    TPuzzleWindow* PuzzleWindow() const { return puzzleWindow; }
    TEditorWindow* EditorWindow() const { return editorWindow; }

private:
    TForm1& form;
    QPointer<TPuzzleWindow> puzzleWindow;
    QPointer<TEditorWindow> editorWindow;
};
