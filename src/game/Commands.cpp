/*
 * Holds the game's commands in one table. Each row gives the command, its keys as help shows them,
 * a description and its shortcuts, all kept as English sources in the "Commands" translation
 * context. TCommandActions makes a QAction per row, parented to the owner, connects the handler
 * given for that command, and keeps the actions by command; Find looks one up by key sequence.
 * BoardKeys lists keys that have no action here.
 */
#include "game/Commands.h"

#include <QCoreApplication>

// The texts are English sources, put through CommandText where they are shown.
const std::vector<TCommandRow>& CommandTable()
{
    // Built on the first call; later calls get the same table. QT_TRANSLATE_NOOP only marks a text
    // for extraction and leaves it as it is. A row with an empty key text, such as PreviousPuzzle,
    // has its key shown in another row. Reset, Settings, About and RecordsPage have no shortcuts,
    // so Find never returns them.
    static const std::vector<TCommandRow> table = {
        {TCommand::Undo, QT_TRANSLATE_NOOP("Commands", "Ctrl+Z, Backspace"),
         QT_TRANSLATE_NOOP("Commands", "take back the last move"),
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::Key_Backspace)}},
        {TCommand::Redo, QT_TRANSLATE_NOOP("Commands", "Ctrl+Shift+Z, Ctrl+Y"),
         QT_TRANSLATE_NOOP("Commands", "make it again"),
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {TCommand::Hint, QT_TRANSLATE_NOOP("Commands", "H"),
         QT_TRANSLATE_NOOP("Commands", "hint: the next move of a shortest solution, with the moves still to go"),
         {QKeySequence(Qt::Key_H)}},
        {TCommand::Solution, QT_TRANSLATE_NOOP("Commands", "Shift+S"),
         QT_TRANSLATE_NOOP("Commands",
                           "show the solution from here, a move every half second; any key or click stops it"),
         {QKeySequence(Qt::SHIFT | Qt::Key_S)}},
        {TCommand::NextPuzzle, QT_TRANSLATE_NOOP("Commands", "Page Down, Page Up"),
         QT_TRANSLATE_NOOP("Commands",
                           "next puzzle, previous puzzle; Ctrl+Z right after brings back the game you left"),
         {QKeySequence(Qt::Key_PageDown)}},
        {TCommand::PreviousPuzzle, "", QT_TRANSLATE_NOOP("Commands", "previous puzzle"),
         {QKeySequence(Qt::Key_PageUp)}},
        {TCommand::Bests, QT_TRANSLATE_NOOP("Commands", "B"),
         QT_TRANSLATE_NOOP("Commands",
                           "Your Bests: every puzzle's fewest possible moves, your fewest and your quickest"),
         {QKeySequence(Qt::Key_B)}},
        {TCommand::Puzzles, QT_TRANSLATE_NOOP("Commands", "P"),
         QT_TRANSLATE_NOOP("Commands", "Puzzles: the packs of puzzles, with their fewest possible moves and your best; choose one to play it"),
         {QKeySequence(Qt::Key_P)}},
        {TCommand::Editor, QT_TRANSLATE_NOOP("Commands", "E"),
         QT_TRANSLATE_NOOP("Commands", "the editor: make a position, see whether and in how few moves it can be won, save it to your pack"),
         {QKeySequence(Qt::Key_E)}},
        {TCommand::Help, QT_TRANSLATE_NOOP("Commands", "F1"), QT_TRANSLATE_NOOP("Commands", "the list of keys"),
         {QKeySequence(Qt::Key_F1)}},
        {TCommand::Reset, "", QT_TRANSLATE_NOOP("Commands", "play again"), {}},
        {TCommand::Settings, "", QT_TRANSLATE_NOOP("Commands", "settings"), {}},
        {TCommand::About, "", QT_TRANSLATE_NOOP("Commands", "about the game"), {}},
        {TCommand::RecordsPage, "", QT_TRANSLATE_NOOP("Commands", "world records on the internet"), {}},
    };
    return table;
}

const std::vector<std::pair<QString, QString>>& BoardKeys()
{
    // Text pairs only: the key names and what they do on the board, marked for translation like
    // the table.
    static const std::vector<std::pair<QString, QString>> keys = {
        {QT_TRANSLATE_NOOP("Commands", "Arrow keys"),
         QT_TRANSLATE_NOOP("Commands", "move the cursor over the board; slide a picked-up block")},
        {QT_TRANSLATE_NOOP("Commands", "Space, Enter"),
         QT_TRANSLATE_NOOP("Commands",
                           "pick up the block under the cursor; put it down (one move if its cell changed)")},
        {QT_TRANSLATE_NOOP("Commands", "Escape"), QT_TRANSLATE_NOOP("Commands", "put the picked-up block back")},
    };
    return keys;
}

QString CommandText(const QString& source)
{
    // An empty text comes back without a lookup. Any other text must match a marked source exactly
    // to find its translation.
    return source.isEmpty() ? source : QCoreApplication::translate("Commands", source.toUtf8().constData());
}

TCommandActions::TCommandActions(QObject* owner, const std::map<TCommand, std::function<void()>>& handlers)
{
    for (const TCommandRow& row : CommandTable()) {
        // The action's text is the row's translated description, not its key text.
        auto* action = new QAction(CommandText(row.text), owner);
        action->setShortcuts(row.shortcuts);
        // A command with no handler still gets its action and shortcuts, just with nothing
        // connected.
        if (const auto handler = handlers.find(row.command); handler != handlers.end()) {
            // With the owner as context, the connection goes away when the owner is destroyed.
            QObject::connect(action, &QAction::triggered, owner, handler->second);
        }
        actions[row.command] = action;
    }
}

QAction* TCommandActions::Action(TCommand command) const
{
    const auto found = actions.find(command);
    // Null when the command has no action.
    return found == actions.end() ? nullptr : found->second;
}

QAction* TCommandActions::Find(const QKeySequence& keys) const
{
    // Each shortcut in the table belongs to one command, so at most one action matches. The
    // sequence must be exact: Shift+S does not match S.
    for (const auto& [command, action] : actions) {
        if (action->shortcuts().contains(keys)) {
            return action;
        }
    }
    return nullptr;
}
