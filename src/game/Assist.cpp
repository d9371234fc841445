#include "game/Assist.h"

#include "game/Bests.h"
#include "game/BestsWindow.h"
#include "game/HelpWindow.h"
#include "game/main.h"
#include "model/Position.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

TAssist::TAssist(TForm1& window)
    : QObject(nullptr), form(window), keyboard(window), lab(window),
      commands(this, {
                         {TCommand::Undo, [this] { Undo(); }},
                         {TCommand::Redo, [this] { Redo(); }},
                         {TCommand::Hint, [this] { ShowHint(); }},
                         {TCommand::Solution, [this] { ShowSolution(); }},
                         {TCommand::NextPuzzle, [this] { SwitchPuzzle(+1); }},
                         {TCommand::PreviousPuzzle, [this] { SwitchPuzzle(-1); }},
                         {TCommand::Bests, [this] { OpenBests(); }},
                         {TCommand::Puzzles, [this] { lab.OpenPuzzles(); }},
                         {TCommand::Editor, [this] { lab.OpenEditor(); }},
                         {TCommand::Help, [this] { OpenHelp(); }},
                         {TCommand::Reset, [this] { form.btResetClick(); }},
                         {TCommand::Settings, [this] { form.btConfigClick(); }},
                         {TCommand::About, [this] { form.btAboutClick(); }},
                         {TCommand::RecordsPage, [this] { form.btInternetClick(form.btInternet); }},
                     })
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
    keyboard.Drop();
    hint.reset();
    winDone = false;
    overlayDrawn = false;
    gameStart = Clock().Now();
    // The game start has drawn a clean board; a player on the keys keeps the cursor.
    if (keyboard.Shown()) {
        Redraw();
    }
}

void TAssist::MoveMade()
{
    hint.reset();
}

bool TAssist::RedrawIfOverlaid()
{
    if (!overlayDrawn && !keyboard.Shown()) {
        return false;
    }
    Redraw();
    return true;
}

bool TAssist::RecordWin()
{
    StopSolution();
    winDone = true;
    const TGame& game = form.Game();
    if (game.Assisted()) {
        return false;
    }
    const QDateTime now = Clock().Now();
    TWin win{game.Puzzle(), game.Moves(), std::max<std::int64_t>(0, gameStart.msecsTo(now)), now};
    if (game.PackPuzzle()) {
        win.pack = QString::fromStdString(game.PackTitle());
        win.name = QString::fromStdString(game.PuzzleName());
    }
    QString error;
    if (!TBestsStore(TBestsStore::DefaultPath()).Add(win, &error)) {
        Messages().ShowError(&form, tr("Your win could not be kept among your bests: %1.").arg(error));
    }
    // The records are kept for the ten described puzzles alone.
    return !game.PackPuzzle();
}

void TAssist::EndDrag()
{
    if (form.Dragging()) {
        form.CancelDrag();
    }
    if (keyboard.Carrying()) {
        keyboard.PutBackOrHide();
    }
}

bool TAssist::Undo()
{
    EndDrag();
    return form.Game().Undo();
}

bool TAssist::Redo()
{
    EndDrag();
    return form.Game().Redo();
}

bool TAssist::ShowHint()
{
    if (form.solved()) {
        return false;
    }
    EndDrag();
    const std::vector<TMove> path = SolveFrom(form.map());
    if (path.empty()) {
        return false;
    }
    hint = THint{path.front(), static_cast<std::int32_t>(path.size())};
    form.Game().MarkAssisted();
    Redraw();
    return true;
}

bool TAssist::ShowSolution()
{
    if (form.solved()) {
        return false;
    }
    EndDrag();
    solution = SolveFrom(form.map());
    if (solution.empty()) {
        return false;
    }
    form.Game().MarkAssisted();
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
    if (!playing) {
        return;
    }
    if (form.solved() || solutionNext >= solution.size()) {
        StopSolution();
        return;
    }
    const TMove move = solution[solutionNext++];
    // The win that follows the last move runs with the playback already over.
    playing = solutionNext < solution.size();
    if (!form.Game().Apply(move)) {
        StopSolution();
        return;
    }
    // A key or press during the move has stopped the playback.
    if (playing) {
        solutionTimer.start();
    }
}

void TAssist::SwitchPuzzle(std::int32_t step)
{
    const std::int32_t number = form.gameLevel() + step;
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
    const QString problem = list ? QString() : tr("Your bests could not be read: %1.").arg(error);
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
    StopSolution();
    const bool drawn = overlayDrawn;
    hint.reset();
    keyboard.Stop();
    if (drawn) {
        Redraw();
    }
    form.DescribeBoard();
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
        if (watched == form.PaintBox1 || watched == form.Memo1) {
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
    case QEvent::Hide:
        // The help and the bests stay open beside the game; once one goes,
        // the keys go back to the board, whatever had them when it opened.
        if (watched != nullptr && (watched == helpWindow.data() || watched == bestsWindow.data())) {
            form.GiveFocusToBoard();
        }
        return false;
    default:
        return false;
    }
}

bool TAssist::HandleKey(const QKeyEvent& event, bool listHasFocus)
{
    if (!form.board) {
        return false;
    }
    // Between the winning move and the end of the win sequence a key could
    // start another game under the one being finished: such keys are dropped.
    if (form.solved() && !winDone) {
        return !listHasFocus;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool plain = !ctrl && !modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::MetaModifier);
    const int key = event.key();
    const bool stopping = playing;
    StopSolution();
    // The puzzle list keeps every key it has a use for; undo, redo and the
    // help reach the game from there too, and Escape hands the keys back to
    // the board.
    if (listHasFocus && key == Qt::Key_Escape && !form.ComboBox1->view()->isVisible()) {
        form.PaintBox1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (listHasFocus && !(ctrl || key == Qt::Key_F1)) {
        return false;
    }
    if (stopping) {
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        return false;
    }
    // The hint stays until a block moves: moving the cursor to the block it
    // names must not take it away.
    bool boardKey = true;
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        const std::int32_t dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const std::int32_t dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        const char carried = keyboard.CarriedLetter();
        if (!keyboard.Arrow(dx, dy) && carried != 0) {
            form.AnnounceRefused(carried, dx < 0 ? 'L' : dx > 0 ? 'R' : dy < 0 ? 'U' : 'D');
        }
    } else if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        keyboard.PickUpOrPutDown();
    } else if (key == Qt::Key_Escape) {
        keyboard.PutBackOrHide();
    } else if (QAction* action = commands.Find(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))))) {
        // A new game draws its own board.
        boardKey = action != commands.Action(TCommand::NextPuzzle) &&
                   action != commands.Action(TCommand::PreviousPuzzle) && action != commands.Action(TCommand::Reset);
        action->trigger();
    }
    // Whatever was drawn over the board goes, and what is still to be shown
    // is drawn again; a new game has drawn its own board.
    if (boardKey && (overlayDrawn || hint || keyboard.Shown())) {
        Redraw();
    }
    form.DescribeBoard();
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
        form.Renderer().CopyToScreen();
    }
}
