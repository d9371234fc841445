#include "platform/Sound.h"
#include "platform/Replaceable.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>
#include <mutex>
#include <thread>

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
    bool done = false;
    QAudioDevice answer;
};

// One clip on its way to the sound server. It lives as a child of the
// application so that a clip still playing at exit goes with the application.
class TAudioSound::TPlayback final : public QObject {
public:
    // What the sound server may still hold when the sink has taken the clip.
    static constexpr std::int64_t TailMs = 60;
    // How long past its length a clip is waited for when the server stalls.
    static constexpr std::int64_t BackstopMs = 1000;

    TPlayback(const QAudioDevice& device, const QAudioFormat& format, const TWavClip& clip)
        : QObject(QCoreApplication::instance()), durationMs(clip.DurationMs()), sink(device, format)
    {
        buffer.setData(clip.samples);
        buffer.open(QIODevice::ReadOnly);
        // The sink's idle state is no measure of the end: it may come once the
        // data is handed to the sound server, before it is heard, or not at all.
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [this] {
            const bool allTaken = sink.processedUSecs() >= durationMs * 1000;
            const std::int64_t ms = elapsed.elapsed();
            if ((allTaken && ms >= durationMs + TailMs) || ms >= durationMs + BackstopMs ||
                sink.state() == QAudio::StoppedState) {
                Stop();
            }
        });
        elapsed.start();
        sink.start(&buffer);
        if (sink.state() == QAudio::StoppedState) {
            Stop();
            return;
        }
        watch.start();
    }

    bool Over() const { return over; }

private:
    // Deleted from the event loop, never inside Play: the sink's destructor
    // runs pending events, and Play's caller relies on none running.
    void Stop()
    {
        watch.stop();
        sink.stop();
        over = true;
        deleteLater();
    }

    std::int64_t durationMs;
    QBuffer buffer;
    QAudioSink sink;
    QTimer watch;
    QElapsedTimer elapsed;
    bool over = false;
};

TAudioSound::TAudioSound(TLookup deviceLookup) : lookup(std::move(deviceLookup)) {}

TAudioSound::~TAudioSound()
{
    delete playback.data();
}

void TAudioSound::Prepare()
{
    if (state) {
        return;
    }
    state = std::make_shared<TLookupState>();
    // Detached: a look-up stuck in a silent server must not hold up the exit
    // either. The thread keeps the shared state alive for as long as it runs.
    std::thread([answerTo = state, ask = lookup] {
        QAudioDevice answer = ask();
        const std::lock_guard<std::mutex> guard(answerTo->lock);
        answerTo->answer = std::move(answer);
        answerTo->done = true;
    }).detach();
}

TAudioSound::TOutput TAudioSound::Output() const
{
    if (device) {
        return device->isNull() ? TOutput::None : TOutput::Ready;
    }
    if (!state) {
        return TOutput::NotAsked;
    }
    const std::lock_guard<std::mutex> guard(state->lock);
    if (!state->done) {
        return TOutput::Pending;
    }
    return state->answer.isNull() ? TOutput::None : TOutput::Ready;
}

bool TAudioSound::Playing() const
{
    return playback && !playback->Over();
}

void TAudioSound::Play(const QByteArray& wav)
{
    // A sound asked for while one plays is dropped, not queued.
    if (Playing()) {
        return;
    }
    Prepare();
    if (!device) {
        const std::lock_guard<std::mutex> guard(state->lock);
        if (!state->done) {
            return;
        }
        device = state->answer;
    }
    if (device->isNull()) {
        return;
    }
    const auto clip = ParseWav(wav);
    if (!clip || clip->samples.isEmpty()) {
        return;
    }
    QAudioFormat format;
    format.setSampleRate(clip->sampleRate);
    format.setChannelCount(clip->channels);
    format.setSampleFormat(clip->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device->isFormatSupported(format)) {
        return;
    }
    playback = new TPlayback(*device, format, *clip);
    ++clipsStarted;
}

namespace {

TAudioSound audioSound(&QMediaDevices::defaultAudioOutput);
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

std::int64_t TWavClip::DurationMs() const
{
    const std::int64_t frameBytes = std::int64_t{channels} * (bitsPerSample / 8);
    if (frameBytes <= 0 || sampleRate <= 0) {
        return 0;
    }
    return samples.size() / frameBytes * 1000 / sampleRate;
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
