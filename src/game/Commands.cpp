#include "game/Commands.h"

const std::vector<TCommandRow>& CommandTable()
{
    static const std::vector<TCommandRow> table = {
        {TCommand::Undo, "Ctrl+Z, Backspace", "take back the last move",
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::Key_Backspace)}},
        {TCommand::Redo, "Ctrl+Shift+Z, Ctrl+Y", "make it again",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {TCommand::Hint, "H", "hint: the next move of a shortest solution, with the moves still to go",
         {QKeySequence(Qt::Key_H)}},
        {TCommand::Solution, "Shift+S",
         "show the solution from here, a move every half second; any key or click stops it",
         {QKeySequence(Qt::SHIFT | Qt::Key_S)}},
        {TCommand::NextPuzzle, "Page Down, Page Up", "next puzzle, previous puzzle; Ctrl+Z right after brings back the game you left",
         {QKeySequence(Qt::Key_PageDown)}},
        {TCommand::PreviousPuzzle, "", "previous puzzle", {QKeySequence(Qt::Key_PageUp)}},
        {TCommand::Bests, "B", "Your Bests: every puzzle's fewest possible moves, your fewest and your quickest",
         {QKeySequence(Qt::Key_B)}},
        {TCommand::Puzzles, "P", "Puzzles: the packs of puzzles, with their fewest possible moves and your best; choose one to play it",
         {QKeySequence(Qt::Key_P)}},
        {TCommand::Editor, "E", "the editor: make a position, see whether and in how few moves it can be won, save it to your pack",
         {QKeySequence(Qt::Key_E)}},
        {TCommand::Help, "F1", "the list of keys", {QKeySequence(Qt::Key_F1)}},
        {TCommand::Reset, "", "play again", {}},
        {TCommand::Settings, "", "settings", {}},
        {TCommand::About, "", "about the game", {}},
        {TCommand::RecordsPage, "", "world records on the internet", {}},
    };
    return table;
}

const std::vector<std::pair<QString, QString>>& BoardKeys()
{
    static const std::vector<std::pair<QString, QString>> keys = {
        {"Arrow keys", "move the cursor over the board; slide a picked-up block"},
        {"Space, Enter", "pick up the block under the cursor; put it down (one move if its cell changed)"},
        {"Escape", "put the picked-up block back"},
    };
    return keys;
}

TCommandActions::TCommandActions(QObject* owner, const std::map<TCommand, std::function<void()>>& handlers)
{
    for (const TCommandRow& row : CommandTable()) {
        auto* action = new QAction(row.text, owner);
        action->setShortcuts(row.shortcuts);
        if (const auto handler = handlers.find(row.command); handler != handlers.end()) {
            QObject::connect(action, &QAction::triggered, owner, handler->second);
        }
        actions[row.command] = action;
    }
}

QAction* TCommandActions::Action(TCommand command) const
{
    const auto found = actions.find(command);
    return found == actions.end() ? nullptr : found->second;
}

QAction* TCommandActions::Find(const QKeySequence& keys) const
{
    for (const auto& [command, action] : actions) {
        if (action->shortcuts().contains(keys)) {
            return action;
        }
    }
    return nullptr;
}
