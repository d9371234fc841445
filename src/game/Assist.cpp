#include "game/Assist.h"

#include "game/Bests.h"
#include "game/BestsWindow.h"
#include "game/HelpWindow.h"
#include "game/main.h"
#include "model/Position.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>

TAssist::TAssist(TForm1& window) : QObject(nullptr), form(window), keyboard(window)
{
    solutionTimer.setSingleShot(true);
    solutionTimer.setInterval(SolutionStepMs);
    connect(&solutionTimer, &QTimer::timeout, this, [this] { PlayNextMove(); });
    // Presses anywhere in the window and keys on their way to the hidden text
    // box or the puzzle list pass through here first.
    QApplication::instance()->installEventFilter(this);
}

TAssist::~TAssist() = default;

void TAssist::GameStarted()
{
    StopSolution();
    done.clear();
    undone.clear();
    hint.reset();
    assisted = false;
    winDone = false;
    overlayDrawn = false;
    knownCells = BlockCells(*form.board);
    knownSteps = form.movedSteps;
    gameStart = Clock().Now();
    // The game start has drawn a clean board; a player on the keys keeps the cursor.
    if (keyboard.Shown()) {
        Redraw();
    }
}

bool TAssist::RecordWin()
{
    StopSolution();
    Sync();
    winDone = true;
    if (assisted) {
        return false;
    }
    const QDateTime now = Clock().Now();
    const TWin win{form.gameLevel, form.movedSteps, std::max<std::int64_t>(0, gameStart.msecsTo(now)), now};
    QString error;
    if (!TBestsStore(TBestsStore::DefaultPath()).Add(win, &error)) {
        Messages().ShowError(&form, QString("Your win could not be kept among your bests: %1.").arg(error));
    }
    return true;
}

// A move made by dragging shows only in the blocks' cells and the count; it
// is taken into the history at the next press or key, before anything else
// can happen.
void TAssist::Sync()
{
    if (!form.board) {
        return;
    }
    std::vector<TCell> cells = BlockCells(*form.board);
    if (cells == knownCells && form.movedSteps == knownSteps) {
        return;
    }
    const auto move = form.movedSteps == knownSteps + 1 ? MoveBetween(*form.board, knownCells) : std::nullopt;
    if (move) {
        done.push_back(*move);
        undone.clear();
    } else {
        // Something changed that is not one move: a history that no longer
        // leads here must not be replayed.
        done.clear();
        undone.clear();
    }
    knownCells = std::move(cells);
    knownSteps = form.movedSteps;
    hint.reset();
}

void TAssist::EndDrag()
{
    if (form.Dragging()) {
        form.CancelDrag();
    }
}

bool TAssist::Undo()
{
    Sync();
    if (form.solved || done.empty() || committing) {
        return false;
    }
    EndDrag();
    if (!Commit(done.back(), false)) {
        done.clear();
        undone.clear();
        return false;
    }
    undone.push_back(done.back());
    done.pop_back();
    return true;
}

bool TAssist::Redo()
{
    Sync();
    if (form.solved || undone.empty() || committing) {
        return false;
    }
    EndDrag();
    const TMove move = undone.back();
    undone.pop_back();
    if (!Commit(move, true)) {
        undone.clear();
        return false;
    }
    done.push_back(move);
    return true;
}

bool TAssist::ShowHint()
{
    Sync();
    if (form.solved || committing) {
        return false;
    }
    EndDrag();
    const std::vector<TMove> path = SolveFrom(*form.map);
    if (path.empty()) {
        return false;
    }
    hint = THint{path.front(), static_cast<std::int32_t>(path.size())};
    assisted = true;
    Redraw();
    return true;
}

bool TAssist::ShowSolution()
{
    Sync();
    if (form.solved || committing) {
        return false;
    }
    EndDrag();
    solution = SolveFrom(*form.map);
    if (solution.empty()) {
        return false;
    }
    assisted = true;
    playing = true;
    solutionNext = 0;
    solutionTimer.start();
    return true;
}

void TAssist::StopSolution()
{
    playing = false;
    solutionTimer.stop();
}

void TAssist::PlayNextMove()
{
    if (!playing || committing) {
        return;
    }
    if (form.solved || solutionNext >= solution.size()) {
        StopSolution();
        return;
    }
    const TMove move = solution[solutionNext++];
    // The win that follows the last move runs with the playback already over.
    playing = solutionNext < solution.size();
    if (!Commit(move, true)) {
        StopSolution();
        return;
    }
    done.push_back(move);
    undone.clear();
    // A key or press during the move sound has stopped the playback.
    if (playing) {
        solutionTimer.start();
    }
}

bool TAssist::Commit(const TMove& move, bool forward)
{
    TBlock* block = nullptr;
    for (const auto& each : form.board->Blocks) {
        if (each->Letter() == move.Letter) {
            block = each.get();
        }
    }
    if (block == nullptr) {
        return false;
    }
    const TRect drawn{block->Left, block->Top, block->Right + 1, block->Bottom + 1};
    const bool wins = forward && Lands(*block, move);
    // The map has the last word: a move it does not allow changes nothing.
    const bool applied = forward ? ApplyMove(*form.map, *block, move, form.board->ExitFirst())
                                 : TakeBackMove(*form.map, *block, move);
    if (!applied) {
        return false;
    }
    committing = true;
    // Everything about the move is in place before its sound plays: input
    // handled while the sound plays sees the position after the move.
    block->PrevRect = drawn;
    block->UpdatePosition();
    form.movedSteps += forward ? 1 : -1;
    form.ShowMoves();
    if (wins) {
        form.solved = true;
    }
    knownCells = BlockCells(*form.board);
    knownSteps = form.movedSteps;
    hint.reset();
    if (overlayDrawn || keyboard.Shown()) {
        Redraw();
    } else {
        form.renderer->ShowSettledBlock(*block, form.options.blockStyle);
    }
    form.PlaySound(form.moveSound);
    committing = false;
    if (wins) {
        form.WinGame();
    }
    return true;
}

void TAssist::SwitchPuzzle(std::int32_t step)
{
    const std::int32_t number = form.gameLevel + step;
    if (number < 1 || number > TPuzzles::Count) {
        return;
    }
    EndDrag();
    form.ComboBox1->setCurrentIndex(number - 1);
    form.ComboBox1Change();
}

void TAssist::OpenHelp()
{
    if (!helpWindow) {
        helpWindow = new THelpWindow(&form);
    }
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

void TAssist::OpenBests()
{
    if (!bestsWindow) {
        bestsWindow = new TBestsWindow(&form);
    }
    // The shortest solutions do not change; work them out at the first look.
    if (fewestPossible[0] == 0) {
        for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
            fewestPossible[static_cast<std::size_t>(n - 1)] = FewestMoves(*form.puzzles, n);
        }
    }
    QString error;
    const auto list = TBestsStore(TBestsStore::DefaultPath()).Load(&error);
    const QString problem = list ? QString() : QString("Your bests could not be read: %1.").arg(error);
    bestsWindow->Fill(BestsByPuzzle(list ? list->wins : std::vector<TWin>{}), fewestPossible, problem);
    bestsWindow->show();
    bestsWindow->raise();
    bestsWindow->activateWindow();
}

void TAssist::Pressed()
{
    if (!form.board) {
        return;
    }
    Sync();
    StopSolution();
    const bool drawn = overlayDrawn;
    hint.reset();
    keyboard.Stop();
    if (drawn) {
        Redraw();
    }
}

bool TAssist::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == &form) {
            Pressed();
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == form.Memo1) {
            return HandleKey(key, false);
        }
        if (watched == form.ComboBox1) {
            return HandleKey(key, true);
        }
        // Keys reach the window itself only when nothing in it has the
        // focus; keys passed up from the puzzle list are the list's.
        const QWidget* focus = QApplication::focusWidget();
        if (watched == &form && (focus == nullptr || focus == &form)) {
            return HandleKey(key, false);
        }
        return false;
    }
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // The hidden text box never learns of a key.
        return watched == form.Memo1;
    default:
        return false;
    }
}

bool TAssist::HandleKey(const QKeyEvent& event, bool listHasFocus)
{
    if (!form.board) {
        return false;
    }
    // Between the winning move and the end of the win sequence, and while a
    // move's sound plays, a key could start another game under the one being
    // finished: such keys are dropped.
    if (committing || (form.solved && !winDone)) {
        return !listHasFocus;
    }
    Sync();
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool plain = !ctrl && !modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::MetaModifier);
    const int key = event.key();
    const bool stopping = playing;
    StopSolution();
    // The puzzle list keeps every key it has a use for; undo, redo and the
    // help reach the game from there too.
    if (listHasFocus && !(ctrl || key == Qt::Key_F1)) {
        return false;
    }
    if (stopping) {
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        return false;
    }
    hint.reset();
    bool boardKey = true;
    if (ctrl && ((key == Qt::Key_Z && shift) || (key == Qt::Key_Y && !shift))) {
        Redo();
    } else if ((ctrl && key == Qt::Key_Z && !shift) || (plain && !shift && key == Qt::Key_Backspace)) {
        Undo();
    } else if (plain && !shift && key == Qt::Key_H) {
        ShowHint();
    } else if (plain && shift && key == Qt::Key_S) {
        ShowSolution();
    } else if (plain && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        const std::int32_t dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const std::int32_t dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        keyboard.Arrow(dx, dy);
        Sync();
    } else if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        keyboard.PickUpOrPutDown();
        Sync();
    } else if (key == Qt::Key_Escape) {
        keyboard.PutBackOrHide();
    } else if (plain && key == Qt::Key_PageDown) {
        SwitchPuzzle(+1);
        boardKey = false;
    } else if (plain && key == Qt::Key_PageUp) {
        SwitchPuzzle(-1);
        boardKey = false;
    } else if (plain && !shift && key == Qt::Key_B) {
        OpenBests();
    } else if (key == Qt::Key_F1) {
        OpenHelp();
    }
    // Whatever was drawn over the board goes, and what is still to be shown
    // is drawn again; a new game has drawn its own board.
    if (boardKey && (overlayDrawn || hint || keyboard.Shown())) {
        Redraw();
    }
    return true;
}

void TAssist::Redraw()
{
    if (!form.board || !form.backImage) {
        return;
    }
    form.UpdateImage();
    overlayDrawn = false;
    if (hint || keyboard.Shown()) {
        DrawOverlays();
        overlayDrawn = true;
        form.renderer->CopyToScreen();
    }
}
