#pragma once
// One game of the puzzle: which puzzle, where the blocks stand, how many
// moves were made, whether it is won and whether help was taken, and the
// moves done and undone. Every way to play hands it moves; whatever shows
// the game (board, status bar, sounds, bests, win dialog, state log) listens.

#include "model/Move.h"
#include "model/Position.h"
#include "model/Puzzles.h"

#include <cstdint>
#include <string>
#include <vector>

class TGame;

// What one request to the game did.
enum class TGameEvent {
    Moved,    // a move was made (a hint's or the solution's too)
    Won,      // the move just reported took the 2 x 2 block out
    Undone,   // the last move was taken back
    Redone,   // an undone move was made again
    Reset,    // the puzzle starts over
    Selected, // another puzzle (or the left one, brought back by Undo)
    Refused,  // nothing changed: the move or request is not allowed now
};

struct TGameChange {
    TGameEvent Event = TGameEvent::Refused;
    // The move made, taken back or refused; empty for the other events.
    TMove Move;
};

class IGameListener {
public:
    virtual ~IGameListener() = default;
    // Called after the game has changed (or refused to): the game answers
    // every question about the new state already.
    virtual void GameChanged(const TGame& game, const TGameChange& change) = 0;
};

class TGame {
public:
    // How many left games Undo can bring back.
    static constexpr std::size_t KeptLeftGames = 16;

    // Starts puzzle 1 of the catalogue, which must outlive the game.
    explicit TGame(const TPuzzles& catalogue);
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    // The one way a move is made: checked against the map, counted, taken
    // into the history (a new move clears the undone ones) and, when it
    // takes the 2 x 2 block out, the win. Listeners hear Moved, then Won.
    bool Apply(const TMove& move);
    // Takes back the last move; right after a puzzle change, brings back the
    // game that was left, with its moves and count. Refused once won.
    bool Undo();
    // Makes the last move taken back again, or the puzzle change taken back,
    // whichever Undo took back last.
    bool Redo();
    // The same puzzle from its start, with no history.
    void Reset();
    // Puzzle 1..Count; the game left can be brought back by Undo until a
    // move is made. Refused for a number out of range.
    bool Select(std::int32_t number);
    // A puzzle from outside the catalogue (a pack's), under the names its
    // bests are kept by; Puzzle() is 0 while it is played. Undo brings back
    // the game left, as for Select. Refused for lines that are no puzzle.
    bool SelectLines(const std::vector<std::string>& lines, const std::string& pack, const std::string& name);
    // A hint was shown or the solution is being played: this game cannot
    // count as the player's own any more.
    void MarkAssisted() { state.assisted = true; }

    void AddListener(IGameListener& listener);
    void RemoveListener(IGameListener& listener);

    std::int32_t Puzzle() const { return state.puzzle; }
    // The lines the game started from: the catalogue's or the pack puzzle's.
    const std::vector<std::string>& Lines() const;
    bool PackPuzzle() const { return state.puzzle == 0; }
    const std::string& PackTitle() const { return state.pack; }
    const std::string& PuzzleName() const { return state.name; }
    const TPosition& Position() const { return state.position; }
    std::int32_t Moves() const { return state.moves; }
    bool Solved() const { return state.solved; }
    bool Assisted() const { return state.assisted; }
    const std::vector<TMove>& Done() const { return state.done; }
    const std::vector<TMove>& Undone() const { return state.undone; }
    bool CanUndo() const { return !state.solved && (!state.done.empty() || !left.empty()); }
    bool CanRedo() const { return !state.solved && (!state.undone.empty() || !ahead.empty()); }

private:
    struct TState {
        std::int32_t puzzle = 1;
        // A pack puzzle's own lines and names; empty for the catalogue's.
        std::vector<std::string> lines;
        std::string pack;
        std::string name;
        TPosition position;
        std::int32_t moves = 0;
        bool solved = false;
        bool assisted = false;
        std::vector<TMove> done;
        std::vector<TMove> undone;
    };

    void Start(std::int32_t number);
    void Leave();
    void Tell(TGameEvent event, const TMove& move = {});

    const TPuzzles& puzzles;
    TState state;
    // Games left by a puzzle change, the latest last; only while no move
    // has been made since.
    std::vector<TState> left;
    // Games whose puzzle change Undo took back, the latest last, each with
    // how many undone moves the game it went back to had then: Redo takes
    // those moves again first, as they were taken back after the change.
    struct TAhead {
        TState game;
        std::size_t undoneThen = 0;
    };
    std::vector<TAhead> ahead;
    std::vector<IGameListener*> listeners;
};
