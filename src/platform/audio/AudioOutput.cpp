// The part of the sound that talks to the sound server, built as a module the
// game loads once its window is up. It speaks the sound server's own simple
// client protocol (which PipeWire serves too) on a thread of its own, so the
// game never waits for the server and the clips play in the order asked.

#include "platform/SoundDevice.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QtEndian>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every clip is played as 16-bit samples at one rate, so that one stream
// serves them all and a clip never waits for a new stream to be set up.
constexpr std::uint32_t StreamRate = 44100;

pa_sample_spec StreamFormatOf(const TWavClip& clip)
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = StreamRate;
    format.channels = static_cast<std::uint8_t>(clip.channels);
    return format;
}

double SampleAt(const TWavClip& clip, qsizetype frame, int channel)
{
    const int bytes = clip.bitsPerSample / 8;
    const char* at = clip.samples.constData() + (frame * clip.channels + channel) * bytes;
    if (bytes == 1) {
        return (static_cast<int>(static_cast<unsigned char>(*at)) - 128) * 256.0;
    }
    return qFromLittleEndian<qint16>(at);
}

// The clip's samples as 16-bit ones at the stream's rate, by linear interpolation.
std::vector<std::int16_t> ToStreamFormat(const TWavClip& clip)
{
    const qsizetype frames = clip.samples.size() / (static_cast<qsizetype>(clip.channels) * (clip.bitsPerSample / 8));
    const auto outFrames = static_cast<std::int64_t>(frames) * StreamRate / clip.sampleRate;
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(outFrames * clip.channels));
    for (std::int64_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * clip.sampleRate / StreamRate;
        const auto frame = static_cast<qsizetype>(position);
        const double fraction = position - static_cast<double>(frame);
        for (int channel = 0; channel < clip.channels; ++channel) {
            const double a = SampleAt(clip, frame, channel);
            const double b = frame + 1 < frames ? SampleAt(clip, frame + 1, channel) : a;
            out.push_back(static_cast<std::int16_t>(std::lround(a + (b - a) * fraction)));
        }
    }
    return out;
}

pa_simple* Connect(const pa_sample_spec& format)
{
    // A short buffer, so that a clip is heard as soon as it is written and
    // the drain that ends it does not wait on seconds of buffered silence.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(50'000, &format));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    return pa_simple_new(nullptr, "Morvask", PA_STREAM_PLAYBACK, nullptr, "game sounds", &format, nullptr, &attributes,
                         &error);
}

bool SameFormat(const pa_sample_spec& a, const pa_sample_spec& b)
{
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// The clips waiting and the one playing, shared with the player thread, which
// may outlive the device when the server stalls at exit.
struct TQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<TWavClip> waiting;
    bool playing = false;
    bool stopping = false;
    bool finished = false;
};

void PlayClips(const std::shared_ptr<TQueue>& queue)
{
    pa_simple* stream = nullptr;
    pa_sample_spec streamFormat{};
    for (;;) {
        TWavClip clip;
        {
            std::unique_lock<std::mutex> guard(queue->lock);
            queue->playing = false;
            queue->changed.notify_all();
            queue->changed.wait(guard, [&] { return queue->stopping || !queue->waiting.empty(); });
            if (queue->stopping) {
                break;
            }
            clip = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            queue->playing = true;
        }
        const pa_sample_spec format = StreamFormatOf(clip);
        if (stream != nullptr && !SameFormat(format, streamFormat)) {
            pa_simple_free(stream);
            stream = nullptr;
        }
        if (stream == nullptr) {
            stream = Connect(format);
            streamFormat = format;
        }
        int error = 0;
        const std::vector<std::int16_t> samples = ToStreamFormat(clip);
        // Written whole and drained: the next clip starts once this one is heard.
        if (stream != nullptr && (pa_simple_write(stream, samples.data(), samples.size() * sizeof(std::int16_t),
                                                  &error) < 0 ||
                                  pa_simple_drain(stream, &error) < 0)) {
            // The server went away; the next clip tries a new connection.
            pa_simple_free(stream);
            stream = nullptr;
        }
    }
    if (stream != nullptr) {
        pa_simple_free(stream);
    }
    const std::lock_guard<std::mutex> guard(queue->lock);
    queue->playing = false;
    queue->finished = true;
    queue->changed.notify_all();
}

class TPulseDevice final : public ISoundDevice {
public:
    static constexpr std::size_t MaxWaiting = 4;

    TPulseDevice() : queue(std::make_shared<TQueue>()), player([q = queue] { PlayClips(q); }) {}

    ~TPulseDevice() override
    {
        std::unique_lock<std::mutex> guard(queue->lock);
        queue->stopping = true;
        queue->waiting.clear();
        queue->changed.notify_all();
        // A clip being heard is let finish; a server that stalls does not
        // hold up the exit.
        const bool done = queue->changed.wait_for(guard, std::chrono::seconds(2), [this] { return queue->finished; });
        guard.unlock();
        if (done) {
            player.join();
        } else {
            player.detach();
        }
    }
    TPulseDevice(const TPulseDevice&) = delete;
    TPulseDevice& operator=(const TPulseDevice&) = delete;

    bool Supports(const TWavClip& clip) const override
    {
        const pa_sample_spec format = StreamFormatOf(clip);
        return (clip.bitsPerSample == 8 || clip.bitsPerSample == 16) && clip.sampleRate > 0 &&
               pa_sample_spec_valid(&format) != 0;
    }

    void Queue(const TWavClip& clip) override
    {
        const std::lock_guard<std::mutex> guard(queue->lock);
        // Bounded: a burst of clicks drops its oldest waiting clips, never
        // the latest sound, so a win or a restart is always heard.
        while (queue->waiting.size() >= MaxWaiting) {
            queue->waiting.pop_front();
        }
        queue->waiting.push_back(clip);
        queue->changed.notify_all();
    }

    bool Busy() const override
    {
        const std::lock_guard<std::mutex> guard(queue->lock);
        return queue->playing || !queue->waiting.empty();
    }

private:
    std::shared_ptr<TQueue> queue;
    std::thread player;
};

} // namespace

extern "C" Q_DECL_EXPORT ISoundDevice* morvask_default_sound_device()
{
    // Asked once: a server that answers a connection takes the clips.
    pa_sample_spec probe{PA_SAMPLE_S16LE, 22050, 1};
    pa_simple* stream = Connect(probe);
    if (stream == nullptr) {
        return nullptr;
    }
    pa_simple_free(stream);
    return new TPulseDevice;
}
