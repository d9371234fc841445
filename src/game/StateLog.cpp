#include "game/StateLog.h"

#include "game/main.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

const char* OutputName(TAudioSound::TOutput output)
{
    switch (output) {
    case TAudioSound::TOutput::NotAsked: return "not-asked";
    case TAudioSound::TOutput::Pending: return "pending";
    case TAudioSound::TOutput::None: return "none";
    case TAudioSound::TOutput::Ready: return "ready";
    }
    return "?";
}

QString Centre(const QWidget& widget)
{
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    return QString("%1,%2").arg(at.x()).arg(at.y());
}

const char* EventName(TGameEvent event)
{
    switch (event) {
    case TGameEvent::Moved: return "moved";
    case TGameEvent::Won: return "won";
    case TGameEvent::Undone: return "undone";
    case TGameEvent::Redone: return "redone";
    case TGameEvent::Reset: return "reset";
    case TGameEvent::Selected: return "selected";
    case TGameEvent::Refused: return "refused";
    }
    return "?";
}

// The log hears the game as the window does, so every change of the game is
// written whatever brought it (a key, a drag, the solution's timer); a line
// after each input event as well tells a check driving the program from
// outside that its input has been handled, moves or not.
class TStateLog final : public QObject, private IGameListener {
public:
    TStateLog(TForm1& watched, const QString& path) : QObject(&watched), form(&watched), file(path)
    {
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        // The game goes before the form's children do, so the log never
        // outlives it as a listener.
        watched.Game().AddListener(*this);
        qApp->installEventFilter(this);
        // A line when the keyboard focus moves, which a window manager may do
        // at any time and no input of the check's own announces.
        connect(qApp, &QApplication::focusChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { Write("focus"); }); });
        // One more line when the sound output has been found (or not).
        auto* watch = new QTimer(this);
        connect(watch, &QTimer::timeout, this, [this, watch] {
            const auto output = AudioSound().Output();
            if (output == TAudioSound::TOutput::Ready || output == TAudioSound::TOutput::None) {
                watch->stop();
                Write("sound");
            }
        });
        watch->start(20);
    }

    void Write(const char* cause = "input")
    {
        if (!form || !file.isOpen()) {
            return;
        }
        const QString line = QString("presses=%1 releases=%2 keys=%3 wheels=%4 %5 event=%6\n")
                                 .arg(presses)
                                 .arg(releases)
                                 .arg(keys)
                                 .arg(wheels)
                                 .arg(DescribeState(*form))
                                 .arg(cause);
        file.write(line.toUtf8());
        file.flush();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event reaches the filter again at each widget it passes through;
        // count it once, where the window takes it from the system.
        if (!watched->isWindowType()) {
            return false;
        }
        bool counted = true;
        switch (event->type()) {
        case QEvent::MouseButtonPress: ++presses; break;
        case QEvent::MouseButtonRelease: ++releases; break;
        case QEvent::KeyPress: ++keys; break;
        case QEvent::Wheel: ++wheels; break;
        default: counted = false; break;
        }
        if (counted) {
            // Written once the event has been handled.
            QTimer::singleShot(0, this, [this] { Write(); });
        }
        return false;
    }

private:
    void GameChanged(const TGame&, const TGameChange& change) override
    {
        // Written once the window has finished showing the change, as the
        // lines after input are.
        QTimer::singleShot(0, this, [this, cause = EventName(change.Event)] { Write(cause); });
    }

    QPointer<TForm1> form;
    QFile file;
    long presses = 0;
    long releases = 0;
    long keys = 0;
    long wheels = 0;
};

} // namespace

QString DescribeState(const TForm1& form)
{
    QString blocks;
    for (const auto& block : form.board->Blocks) {
        blocks += QString("%1:%2,%3,%4,%5;")
                      .arg(block->Letter())
                      .arg(block->Col)
                      .arg(block->Row)
                      .arg(block->Left)
                      .arg(block->Top);
    }
    QString rows;
    for (std::int32_t r = 0; r < TMap::Rows; ++r) {
        for (std::int32_t c = 0; c < TMap::Columns; ++c) {
            rows += form.map().Cell(c, r);
        }
        rows += '/';
    }
    // The texts of a dialog in front of the window, so that a check can read
    // what it told the player.
    QStringList dialogTexts;
    if (const QWidget* dialog = QApplication::activeModalWidget()) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            dialogTexts += label->text().replace(' ', '_');
        }
    }
    const QPoint board = form.PaintBox1->mapToGlobal(QPoint(0, 0));
    const TAudioSound& sound = AudioSound();
    const QWidget* focus = QApplication::focusWidget();
    const char* focusName = focus == nullptr              ? "none"
                            : focus == form.PaintBox1     ? "board"
                            : focus == form.ComboBox1     ? "list"
                            : focus->window() == &form    ? "window"
                                                          : "elsewhere";
    return QString("level=%1 moves=%2 solved=%3 panel=%4 dialog=%5 sound=%6 clips=%7 playing=%8 board=%9,%10 "
                   "reset=%11 list=%12 blocks=%13 map=%14 dialogtext=%15 focus=%16 config=%17")
        .arg(form.gameLevel())
        .arg(form.movedSteps())
        .arg(form.solved() ? 1 : 0)
        .arg(form.StatusBar1->PanelText(1).remove(' '))
        .arg(dialogTexts.isEmpty() && QApplication::activeModalWidget() == nullptr ? 0 : 1)
        .arg(OutputName(sound.Output()))
        .arg(sound.ClipsQueued())
        .arg(sound.Playing() ? 1 : 0)
        .arg(board.x())
        .arg(board.y())
        .arg(Centre(*form.btReset))
        .arg(Centre(*form.ComboBox1))
        .arg(blocks)
        .arg(rows)
        .arg(dialogTexts.join('|'))
        .arg(focusName)
        .arg(Centre(*form.btConfig));
}

void InstallStateLog(TForm1& form, const QString& path)
{
    auto* log = new TStateLog(form, path);
    // The first line once the window is up.
    QTimer::singleShot(0, log, [log] { log->Write("start"); });
}
