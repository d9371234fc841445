#pragma once
// Sounds played from in-memory WAV images, behind an interface so that tests
// can see what would have been played and in which order.

#include <QByteArray>
#include <cstdint>
#include <optional>

class ISound {
public:
    virtual ~ISound() = default;
    // Plays the WAV image and returns when it has finished. Returns at once,
    // playing nothing, while another sound is still playing, when the image
    // cannot be played or when there is no audio output.
    virtual void Play(const QByteArray& wav) = 0;
};

// The service in use; the real audio output unless a test put another in place.
ISound& Sound();
// Replaces the service (nullptr puts the real one back). Returns the previous one.
ISound* SetSound(ISound* sound);

// Looks up the default audio output once and keeps the answer; a sound
// server that does not answer can block that look-up for a long time, so the
// program does it at start-up rather than at the first move.
void PrepareSound();

// The playable part of a WAV image: PCM samples and their format.
struct TWavClip {
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bitsPerSample = 0;
    QByteArray samples;

    std::int64_t DurationMs() const;
};

// Reads the RIFF chunks of a WAV image. Only uncompressed PCM with 8 or 16
// bits per sample is accepted; nothing for anything else or a damaged image.
std::optional<TWavClip> ParseWav(const QByteArray& wav);
