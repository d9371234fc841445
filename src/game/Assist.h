#pragma once
// Everything the keyboard adds to the game window: undo and redo, the hint,
// the solution played back, keyboard play, the puzzle keys, the player's
// bests and the help. It watches the window's keys and presses; the window
// itself only tells it when a game starts and asks it at a win.

#include "game/BestsWindow.h"
#include "game/GameMoves.h"
#include "game/HelpWindow.h"
#include "game/KeyboardPlay.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class TForm1;

struct THint {
    TMove move;
    std::int32_t movesToGo = 0;
};

class TAssist : public QObject {
    Q_OBJECT
public:
    static constexpr int SolutionStepMs = 500;

    explicit TAssist(TForm1& window);
    ~TAssist() override;
    TAssist(const TAssist&) = delete;
    TAssist& operator=(const TAssist&) = delete;

    // A new game: no history, no hint, no carried block, not assisted.
    void GameStarted();
    // At a win, before the record dialog. Keeps a win of the player's own
    // among the bests; true when the record dialog may be offered.
    bool RecordWin();

    bool Undo();
    bool Redo();
    bool ShowHint();
    bool ShowSolution();
    void StopSolution();
    // Milliseconds between two moves of the solution shown.
    void SetSolutionStep(int milliseconds) { solutionTimer.setInterval(milliseconds); }
    void SwitchPuzzle(std::int32_t step);
    void OpenBests();
    void OpenHelp();

    bool Assisted() const { return assisted; }
    bool PlayingSolution() const { return playing; }
    const std::optional<THint>& Hint() const { return hint; }
    TKeyboardPlay& Keyboard() { return keyboard; }
    THelpWindow* HelpWindow() const { return helpWindow; }
    TBestsWindow* BestsWindow() const { return bestsWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(const QKeyEvent& event, bool listHasFocus);
    void Pressed();
    void Sync();
    void EndDrag();
    // Makes the move, or takes it back, on the map, the block, the board and
    // the count, with the move sound; false when the map does not allow it.
    bool Commit(const TMove& move, bool forward);
    void PlayNextMove();
    void Redraw();
    void DrawOverlays();

    TForm1& form;
    TKeyboardPlay keyboard;
    std::vector<TMove> done;
    std::vector<TMove> undone;
    // Where the blocks stood and the count at the last look, to learn of
    // moves made by dragging.
    std::vector<TCell> knownCells;
    std::int32_t knownSteps = 0;
    std::optional<THint> hint;
    bool assisted = false;
    bool playing = false;
    bool committing = false;
    // The win sequence of this game has reached RecordWin.
    bool winDone = false;
    bool overlayDrawn = false;
    std::vector<TMove> solution;
    std::size_t solutionNext = 0;
    QTimer solutionTimer;
    QDateTime gameStart;
    std::array<std::int32_t, 10> fewestPossible{};
    QPointer<THelpWindow> helpWindow;
    QPointer<TBestsWindow> bestsWindow;
};
