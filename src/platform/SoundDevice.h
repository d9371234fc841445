#pragma once
// The audio output as the game sees it, free of any audio library: the part
// that talks to the sound server is a module of its own, loaded on the
// look-up thread once the window is up, so that neither the module nor the
// libraries it pulls in are on the way to the first frame.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// The playable part of a WAV image: PCM samples and their format.
struct TWavClip {
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bitsPerSample = 0;
    QByteArray samples;

    std::int64_t DurationMs() const
    {
        const std::int64_t frameBytes = std::int64_t{channels} * (bitsPerSample / 8);
        if (frameBytes <= 0 || sampleRate <= 0) {
            return 0;
        }
        return samples.size() / frameBytes * 1000 / sampleRate;
    }
};

// An output device. Made on the look-up thread, used on the GUI thread.
class ISoundDevice {
public:
    virtual ~ISoundDevice() = default;
    virtual bool Supports(const TWavClip& clip) const = 0;
    // Puts the clip at the end of the device's short queue and returns at
    // once without running the event loop; the clips are heard one after
    // another in the order queued. A full queue gives up its oldest waiting
    // clip, never the one just queued.
    virtual void Queue(const TWavClip& clip) = 0;
    // A clip is playing or waiting.
    virtual bool Busy() const = 0;
};

// The entry point of the module: asks for the default output, which may take
// as long as the sound server makes it. nullptr when there is none.
extern "C" {
using TDefaultSoundDeviceEntry = ISoundDevice* (*)();
}
inline constexpr char DefaultSoundDeviceEntry[] = "morvask_default_sound_device";

// Loads the module at path and asks it for the default output; nullptr when
// the module is missing, does not load or has no output to give.
std::unique_ptr<ISoundDevice> LoadDefaultSoundDevice(const QString& modulePath);
// The same with the module where it is installed next to the program (or
// next to it in the build tree).
std::unique_ptr<ISoundDevice> LoadDefaultSoundDevice();
// Where the module is looked for, in order.
QStringList SoundModuleCandidates();
