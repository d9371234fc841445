#pragma once
// Everything the keyboard adds to the game window: undo and redo, the hint,
// the solution played back, keyboard play, the puzzle keys, the player's
// bests and the help. It watches the window's keys and presses and hands the
// game its requests; the window tells it when a game starts or a move is
// made and asks it at a win.

#include "game/BestsWindow.h"
#include "game/Commands.h"
#include "game/GameMoves.h"
#include "game/HelpWindow.h"
#include "game/KeyboardPlay.h"
#include "game/PuzzleLab.h"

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

    // A new game on the board: no hint, no carried block.
    void GameStarted();
    // A move was made or taken back: the hint is stale.
    void MoveMade();
    // Draws the board again when something is drawn over it (hint, cursor);
    // false when nothing is and a block can be drawn on its own.
    bool RedrawIfOverlaid();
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

    bool PlayingSolution() const { return playing; }
    const std::optional<THint>& Hint() const { return hint; }
    TKeyboardPlay& Keyboard() { return keyboard; }
    TPuzzleLab& Lab() { return lab; }
    // The action of a command, as the keys and the toolbar trigger it.
    QAction* Command(TCommand command) const { return commands.Action(command); }
    THelpWindow* HelpWindow() const { return helpWindow; }
    TBestsWindow* BestsWindow() const { return bestsWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(const QKeyEvent& event, bool listHasFocus);
    void Pressed();
    void EndDrag();
    void PlayNextMove();
    void Redraw();
    void DrawOverlays();

    TForm1& form;
    TKeyboardPlay keyboard;
    TPuzzleLab lab;
    TCommandActions commands;
    std::optional<THint> hint;
    bool playing = false;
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
