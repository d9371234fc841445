#pragma once
// Sounds played from in-memory WAV images, behind an interface so that tests
// can see what would have been played and in which order.

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/SoundDevice.h"

class ISound {
public:
    virtual ~ISound() = default;
    // Queues the WAV image and returns at once; the clip is heard after the
    // ones asked for before it while the game goes on. Plays nothing when the
    // image cannot be played or when there is no audio output (yet). Never
    // runs the event loop: a caller may rely on no other input being handled
    // during the call.
    virtual void Play(const QByteArray& wav) = 0;
};

// The service in use; the real audio output unless a test put another in place.
ISound& Sound();
// Replaces the service (nullptr puts the real one back). Returns the previous one.
ISound* SetSound(ISound* sound);

// Starts the look-up of the default audio output in the background, if it
// has not started yet. A sound server that does not answer can hold that
// look-up for half a minute; neither the first frame nor a move waits for it.
void PrepareSound();

// The real audio output. The default device is asked for once, on a thread
// of its own (which also loads the module that can talk to the sound
// server); until the answer is in, the last few sounds asked for wait beside
// it and go to the device once it answers, unless they are stale by then.
// Clips go to the device's queue and are heard in order.
class TAudioSound final : public ISound {
public:
    // Returns nullptr when there is no output.
    using TLookup = std::function<std::unique_ptr<ISoundDevice>()>;
    enum class TOutput { NotAsked, Pending, None, Ready };
    // How many sounds wait for the look-up's answer, and for how long: a
    // click heard a second after its move is no longer the move's.
    static constexpr std::size_t MaxWaiting = 4;
    static constexpr std::chrono::milliseconds MaxWait{1000};

    explicit TAudioSound(TLookup lookup);
    ~TAudioSound() override;
    TAudioSound(const TAudioSound&) = delete;
    TAudioSound& operator=(const TAudioSound&) = delete;

    void Prepare();
    void Play(const QByteArray& wav) override;

    // A clip is being heard or waits for its turn.
    bool Playing() const;
    TOutput Output() const;
    // Clips handed to the device so far.
    std::int64_t ClipsQueued() const { return clipsQueued; }

private:
    struct TLookupState;
    struct TWaiting {
        QByteArray wav;
        std::chrono::steady_clock::time_point asked;
    };

    // Takes the look-up's answer over once it is in and hands the device the
    // sounds that waited for it; false while the look-up still runs.
    bool TakeAnswer();
    void Hand(const QByteArray& wav);

    TLookup lookup;
    std::shared_ptr<TLookupState> state;
    // Set once the look-up's answer has been taken over from its thread.
    std::optional<std::unique_ptr<ISoundDevice>> device;
    std::int64_t clipsQueued = 0;
    std::vector<TWaiting> waiting;
};

// The real output behind Sound().
TAudioSound& AudioSound();

// Reads the RIFF chunks of a WAV image. Only uncompressed PCM with 8 or 16
// bits per sample is accepted; nothing for anything else or a damaged image.
std::optional<TWavClip> ParseWav(const QByteArray& wav);
