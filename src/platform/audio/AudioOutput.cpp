// The part of the sound that talks to the sound server, built as a module the
// game loads once its window is up.

#include "platform/SoundDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

namespace {

QAudioFormat FormatOf(const TWavClip& clip)
{
    QAudioFormat format;
    format.setSampleRate(clip.sampleRate);
    format.setChannelCount(clip.channels);
    format.setSampleFormat(clip.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

// One clip on its way to the sound server. It lives as a child of the
// application so that a clip still playing at exit goes with the application.
class TSinkPlayback final : public TSoundPlayback {
public:
    // What the sound server may still hold when the sink has taken the clip.
    static constexpr std::int64_t TailMs = 60;
    // How long past its length a clip is waited for when the server stalls.
    static constexpr std::int64_t BackstopMs = 1000;

    TSinkPlayback(const QAudioDevice& device, const TWavClip& clip)
        : TSoundPlayback(QCoreApplication::instance()), durationMs(clip.DurationMs()), sink(device, FormatOf(clip))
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

    bool Over() const override { return over; }

private:
    // Deleted from the event loop, never inside Start: the sink's destructor
    // runs pending events, and the caller relies on none running.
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

class TMediaDevice final : public ISoundDevice {
public:
    explicit TMediaDevice(QAudioDevice audioDevice) : device(std::move(audioDevice)) {}

    bool Supports(const TWavClip& clip) const override { return device.isFormatSupported(FormatOf(clip)); }
    TSoundPlayback* Start(const TWavClip& clip) override { return new TSinkPlayback(device, clip); }

private:
    QAudioDevice device;
};

} // namespace

extern "C" Q_DECL_EXPORT ISoundDevice* morvask_default_sound_device()
{
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return nullptr;
    }
    return new TMediaDevice(std::move(device));
}
