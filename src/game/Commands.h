#pragma once
// The game's commands in one table: what each does and the keys that give
// it. The window's key handling, its actions and the help window are all
// made from here.

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

enum class TCommand {
    Undo,
    Redo,
    Hint,
    Solution,
    NextPuzzle,
    PreviousPuzzle,
    Bests,
    Puzzles,
    Editor,
    Help,
    Reset,
    Settings,
    About,
    RecordsPage,
};

struct TCommandRow {
    TCommand command;
    // What the help shows in the key column; empty for a command of the
    // toolbar alone.
    QString keys;
    QString text;
    QList<QKeySequence> shortcuts;
};

// Every command, in the order the help lists them.
const std::vector<TCommandRow>& CommandTable();

// A text of the tables above in the player's language; the tables hold
// the English source, which the README is checked against.
QString CommandText(const QString& source);

// The keys of keyboard play, which act on the board's cursor, not as commands.
const std::vector<std::pair<QString, QString>>& BoardKeys();

// One action per command, with its shortcuts and text, each calling its
// handler when triggered. The actions are not put on any widget: keys reach
// them through TCommandActions::Find, so that where the keyboard focus is
// decides which keys the game sees.
class TCommandActions {
public:
    TCommandActions(QObject* owner, const std::map<TCommand, std::function<void()>>& handlers);

    QAction* Action(TCommand command) const;
    // The action whose shortcuts hold the key sequence; none when no command has it.
    QAction* Find(const QKeySequence& keys) const;

private:
    std::map<TCommand, QAction*> actions;
};
