#include "platform/Sound.h"
#include "platform/Replaceable.h"

#include <QCoreApplication>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::uint32_t Read32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t Read16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

} // namespace

struct TAudioSound::TLookupState {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    std::unique_ptr<ISoundDevice> answer;
    // Who takes the answer over when it comes; none once it is gone.
    TAudioSound* owner = nullptr;
};

TAudioSound::TAudioSound(TLookup deviceLookup) : lookup(std::move(deviceLookup)) {}

TAudioSound::~TAudioSound()
{
    // A look-up still loading the sound module while the program exits would
    // load libraries into a process that is tearing itself down. Give it a
    // moment to finish; one stuck in a silent server is left behind.
    if (state) {
        std::unique_lock<std::mutex> guard(state->lock);
        state->owner = nullptr;
        state->answered.wait_for(guard, std::chrono::seconds(2), [this] { return state->done; });
    }
}

void TAudioSound::Prepare()
{
    if (state) {
        return;
    }
    state = std::make_shared<TLookupState>();
    state->owner = this;
    // Detached: a look-up stuck in a silent server must not hold up the exit
    // either. The thread keeps the shared state alive for as long as it runs.
    std::thread([answerTo = state, ask = lookup] {
        std::unique_ptr<ISoundDevice> answer = ask();
        {
            const std::lock_guard<std::mutex> guard(answerTo->lock);
            answerTo->answer = std::move(answer);
            answerTo->done = true;
        }
        answerTo->answered.notify_all();
        // Sounds asked for meanwhile go to the device now, not at the next
        // sound, which may never come.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [answerTo] {
                    TAudioSound* owner = nullptr;
                    {
                        const std::lock_guard<std::mutex> guard(answerTo->lock);
                        owner = answerTo->owner;
                    }
                    if (owner != nullptr) {
                        owner->TakeAnswer();
                    }
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

TAudioSound::TOutput TAudioSound::Output() const
{
    if (device) {
        return *device ? TOutput::Ready : TOutput::None;
    }
    if (!state) {
        return TOutput::NotAsked;
    }
    const std::lock_guard<std::mutex> guard(state->lock);
    if (!state->done) {
        return TOutput::Pending;
    }
    return state->answer ? TOutput::Ready : TOutput::None;
}

bool TAudioSound::Playing() const
{
    return device && *device && (*device)->Busy();
}

void TAudioSound::Play(const QByteArray& wav)
{
    Prepare();
    if (!TakeAnswer()) {
        if (waiting.size() < MaxWaiting) {
            waiting.push_back({wav, std::chrono::steady_clock::now()});
        }
        return;
    }
    Hand(wav);
}

bool TAudioSound::TakeAnswer()
{
    if (device) {
        return true;
    }
    if (!state) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> guard(state->lock);
        if (!state->done) {
            return false;
        }
        device = std::move(state->answer);
    }
    const auto now = std::chrono::steady_clock::now();
    for (const TWaiting& sound : std::exchange(waiting, {})) {
        if (now - sound.asked <= MaxWait) {
            Hand(sound.wav);
        }
    }
    return true;
}

void TAudioSound::Hand(const QByteArray& wav)
{
    if (!*device) {
        return;
    }
    const auto clip = ParseWav(wav);
    if (!clip || clip->samples.isEmpty()) {
        return;
    }
    if (!(*device)->Supports(*clip)) {
        return;
    }
    (*device)->Queue(*clip);
    ++clipsQueued;
}

namespace {

TAudioSound audioSound([] { return LoadDefaultSoundDevice(); });
TReplaceable<ISound> soundService(audioSound);

} // namespace

TAudioSound& AudioSound()
{
    return audioSound;
}

ISound& Sound()
{
    return soundService.Get();
}

ISound* SetSound(ISound* sound)
{
    return soundService.Set(sound);
}

void PrepareSound()
{
    audioSound.Prepare();
}

std::optional<TWavClip> ParseWav(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    TWavClip clip;
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const std::uint32_t size = Read32(wav, at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = wav.size() - body;
        if (id == "fmt ") {
            if (size < 16 || available < 16) {
                return std::nullopt;
            }
            if (Read16(wav, body) != 1) {
                return std::nullopt; // compressed
            }
            clip.channels = Read16(wav, body + 2);
            clip.sampleRate = static_cast<std::int32_t>(std::min<std::uint32_t>(Read32(wav, body + 4), 1000000));
            clip.bitsPerSample = Read16(wav, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk longer than the image keeps what is there.
            clip.samples = wav.mid(body, std::min<qsizetype>(size, available));
            haveData = true;
        }
        at = body + static_cast<qsizetype>(size) + (size & 1u);
    }
    if (!haveFormat || !haveData || clip.channels < 1 || clip.sampleRate < 1 ||
        (clip.bitsPerSample != 8 && clip.bitsPerSample != 16)) {
        return std::nullopt;
    }
    return clip;
}
