/*
 * Holds one game and changes it only through requests that update the state first and then tell
 * the listeners, so listeners read the finished state. A puzzle change pushes the current game
 * onto a bounded list of left games that Undo brings back. Bringing one back moves the current
 * game onto an ahead list for Redo. A new move clears both lists.
 */
#include "model/Game.h"

#include <algorithm>

TGame::TGame(const TPuzzles& catalogue) : puzzles(catalogue)
{
    Start(1);
}

void TGame::Start(std::int32_t number)
{
    state = TState{};
    state.puzzle = number;
    state.position = TPosition::FromLines(puzzles.Puzzle(number));
}

void TGame::AddListener(IGameListener& listener)
{
    // A second add is ignored, so each listener hears a change once.
    if (std::find(listeners.begin(), listeners.end(), &listener) == listeners.end()) {
        listeners.push_back(&listener);
    }
}

void TGame::RemoveListener(IGameListener& listener)
{
    std::erase(listeners, &listener);
}

void TGame::Tell(TGameEvent event, const TMove& move)
{
    // A listener may add or remove listeners while it is told.
    const std::vector<IGameListener*> told = listeners;
    for (IGameListener* listener : told) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
            listener->GameChanged(*this, {event, move});
        }
    }
}

bool TGame::Apply(const TMove& move)
{
    if (state.solved || !state.position.Apply(move)) {
        Tell(TGameEvent::Refused, move);
        return false;
    }
    ++state.moves;
    state.done.push_back(move);
    // A new move drops the redo moves and the way back to left games.
    state.undone.clear();
    left.clear();
    ahead.clear();
    // Solved is set before Moved is told, so listeners already see the win, and Won follows.
    state.solved = state.position.Won();
    Tell(TGameEvent::Moved, move);
    if (state.solved) {
        Tell(TGameEvent::Won, move);
    }
    return true;
}

bool TGame::Undo()
{
    if (state.solved) {
        Tell(TGameEvent::Refused);
        return false;
    }
    if (state.done.empty()) {
        if (left.empty()) {
            Tell(TGameEvent::Refused);
            return false;
        }
        TState leaving = std::move(state);
        state = std::move(left.back());
        left.pop_back();
        // Records the restored game's undone count: with 2 undone it stores 2; after one more Undo
        // it has 3, so Redo replays that move first and only then returns to the later puzzle.
        ahead.push_back({std::move(leaving), state.undone.size()});
        Tell(TGameEvent::Selected);
        return true;
    }
    const TMove move = state.done.back();
    if (!state.position.TakeBack(move)) {
        // A history that no longer leads here must not be replayed.
        state.done.clear();
        state.undone.clear();
        Tell(TGameEvent::Refused, move);
        return false;
    }
    state.done.pop_back();
    state.undone.push_back(move);
    --state.moves;
    Tell(TGameEvent::Undone, move);
    return true;
}

bool TGame::Redo()
{
    if (!state.solved && !ahead.empty() && state.undone.size() == ahead.back().undoneThen) {
        left.push_back(std::move(state));
        state = std::move(ahead.back().game);
        ahead.pop_back();
        Tell(TGameEvent::Selected);
        return true;
    }
    if (state.solved || state.undone.empty()) {
        Tell(TGameEvent::Refused);
        return false;
    }
    const TMove move = state.undone.back();
    if (!state.position.Apply(move)) {
        state.undone.clear();
        Tell(TGameEvent::Refused, move);
        return false;
    }
    state.undone.pop_back();
    state.done.push_back(move);
    ++state.moves;
    state.solved = state.position.Won();
    Tell(TGameEvent::Redone, move);
    if (state.solved) {
        Tell(TGameEvent::Won, move);
    }
    return true;
}

void TGame::Reset()
{
    left.clear();
    ahead.clear();
    // A pack puzzle reloads its own lines and keeps its pack and name.
    if (PackPuzzle()) {
        state.position = TPosition::FromLines(state.lines);
        state.moves = 0;
        state.solved = state.assisted = false;
        state.done.clear();
        state.undone.clear();
    } else {
        Start(state.puzzle);
    }
    Tell(TGameEvent::Reset);
}

const std::vector<std::string>& TGame::Lines() const
{
    return PackPuzzle() ? state.lines : puzzles.Puzzle(state.puzzle);
}

void TGame::Leave()
{
    ahead.clear();
    left.push_back(std::move(state));
    // The oldest is dropped: a seventeenth push erases the first.
    if (left.size() > KeptLeftGames) {
        left.erase(left.begin());
    }
}

bool TGame::SelectLines(const std::vector<std::string>& lines, const std::string& pack, const std::string& name)
{
    TState next;
    next.puzzle = 0;
    next.lines = lines;
    next.pack = pack;
    next.name = name;
    try {
        next.position = TPosition::FromLines(lines);
    } catch (const EConvertError&) {
        Tell(TGameEvent::Refused);
        return false;
    }
    // A position with nothing to take out could never be won.
    const auto& pieces = next.position.Pieces();
    if (std::none_of(pieces.begin(), pieces.end(), [](const TPiece& piece) { return piece.IsSquare(); })) {
        Tell(TGameEvent::Refused);
        return false;
    }
    // The current game is left only after the checks, so a refused selection changes nothing.
    Leave();
    state = std::move(next);
    Tell(TGameEvent::Selected);
    return true;
}

bool TGame::Select(std::int32_t number)
{
    if (number < 1 || number > TPuzzles::Count) {
        Tell(TGameEvent::Refused);
        return false;
    }
    Leave();
    Start(number);
    Tell(TGameEvent::Selected);
    return true;
}
