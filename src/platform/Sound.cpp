#include "platform/Sound.h"
#include "platform/Replaceable.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

namespace {

std::uint32_t Read32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t Read16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

class TAudioSound final : public ISound {
public:
    // What the sound server may still hold when the sink has taken the clip.
    static constexpr std::int64_t TailMs = 60;

    void Prepare()
    {
        if (!device) {
            device = QMediaDevices::defaultAudioOutput();
        }
    }

    void Play(const QByteArray& wav) override
    {
        // A sound asked for while one plays is dropped, not queued: the
        // nested event loop below lets timers and paints run meanwhile.
        if (playing) {
            return;
        }
        Prepare();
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

        playing = true;
        QBuffer buffer;
        buffer.setData(clip->samples);
        buffer.open(QIODevice::ReadOnly);
        QAudioSink sink(*device, format);
        QEventLoop loop;
        // The sink's idle state is no measure of the end: it may come once the
        // data is handed to the sound server, before it is heard, or not at all.
        // The clip is over when the sink has taken all of it and its length (and
        // a little for the server's buffer) has passed.
        const std::int64_t durationMs = clip->DurationMs();
        QElapsedTimer elapsed;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            const bool allTaken = sink.processedUSecs() >= durationMs * 1000;
            if ((allTaken && elapsed.elapsed() >= durationMs + TailMs) || elapsed.elapsed() >= durationMs + 1000) {
                loop.quit();
            }
        });
        QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&loop](QAudio::State state) {
            if (state == QAudio::StoppedState) {
                loop.quit();
            }
        });
        elapsed.start();
        sink.start(&buffer);
        if (sink.state() != QAudio::StoppedState) {
            watch.start();
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        sink.stop();
        playing = false;
    }

private:
    std::optional<QAudioDevice> device;
    bool playing = false;
};

TAudioSound audioSound;
TReplaceable<ISound> soundService(audioSound);

} // namespace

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
