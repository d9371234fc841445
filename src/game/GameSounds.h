#pragma once
// The game's sounds: a click for every move, a fanfare drawn at random for
// each game's win, and the chime of a restart, from the program's resources.
// Silent while the options say so.

#include "settings/Options.h"

#include <QByteArray>

class TGameSounds {
public:
    explicit TGameSounds(const TOptions& gameOptions) : options(gameOptions) {}

    // Loads the clips and draws the win sound of the game about to start.
    void NewGame();
    void Move() const { Play(moveClip); }
    void Win() const { Play(winClip); }
    void Reset() const { Play(resetClip); }
    // The win sound drawn for this game.
    const QByteArray& WinClip() const { return winClip; }
    void Clear();

private:
    void Play(const QByteArray& wav) const;

    const TOptions& options;
    QByteArray moveClip;
    QByteArray winClip;
    QByteArray resetClip;
};
