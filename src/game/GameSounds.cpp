/*
 * Loads the move, win and reset clips from the resources at each new game, empties them on Clear,
 * and plays a clip only while the options' soundOff is 0.
 */
#include "game/GameSounds.h"

#include "platform/Clock.h"
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <string>

namespace {

QByteArray LoadSound(const std::string& name)
{
    // A clip that fails to load is kept as an empty array.
    return TResources::Load(name).value_or(QByteArray());
}

} // namespace

void TGameSounds::NewGame()
{
    moveClip = LoadSound("wav_00");
    winClip = LoadSound("wav_0" + std::to_string(Random().Between(1, 5)));
    resetClip = LoadSound("resetwav");
}

void TGameSounds::Clear()
{
    moveClip.clear();
    winClip.clear();
    resetClip.clear();
}

void TGameSounds::Play(const QByteArray& wav) const
{
    if (options.soundOff == 0) {
        Sound().Play(wav);
    }
}
