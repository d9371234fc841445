#include "platform/Sound.h"

#include "ScopedService.h"

#include <QElapsedTimer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray Le32(std::uint32_t v)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

QByteArray Le16(std::uint16_t v)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

QByteArray Chunk(const QByteArray& id, const QByteArray& body, std::uint32_t declared = 0xffffffffu)
{
    QByteArray chunk = id + Le32(declared == 0xffffffffu ? static_cast<std::uint32_t>(body.size()) : declared) + body;
    if (body.size() % 2 == 1 && declared == 0xffffffffu) {
        chunk += '\0';
    }
    return chunk;
}

QByteArray Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

QByteArray Wave(const QByteArray& chunks)
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

} // namespace

TEST(ParseWav, ReadsTheChunksWhereverTheyAre)
{
    const QByteArray samples(11025, '\x80');
    struct Case {
        const char* what;
        QByteArray wav;
        std::int32_t channels;
        std::int32_t rate;
        std::int32_t bits;
        qsizetype sampleBytes;
        std::int64_t ms;
    };
    const Case cases[] = {
        {"plain 8-bit mono", Wave(Chunk("fmt ", Format(1, 1, 11025, 8)) + Chunk("data", samples)), 1, 11025, 8, 11025, 1000},
        {"list chunk of odd size first", Wave(Chunk("LIST", "abc") + Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", samples.left(4000))), 1, 8000, 8, 4000, 500},
        {"longer format chunk", Wave(Chunk("fmt ", Format(1, 1, 8000, 8) + Le16(0)) + Chunk("data", samples.left(800))), 1, 8000, 8, 800, 100},
        {"16-bit stereo", Wave(Chunk("fmt ", Format(1, 2, 11025, 16)) + Chunk("data", samples.left(4410))), 2, 11025, 16, 4410, 99},
        {"data chunk cut short", Wave(Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", samples.left(100), 5000)), 1, 8000, 8, 100, 12},
    };
    for (const Case& c : cases) {
        const auto clip = ParseWav(c.wav);
        ASSERT_TRUE(clip.has_value()) << c.what;
        EXPECT_EQ(clip->channels, c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate, c.rate) << c.what;
        EXPECT_EQ(clip->bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(clip->samples.size(), c.sampleBytes) << c.what;
        EXPECT_EQ(clip->DurationMs(), c.ms) << c.what;
    }
}

TEST(ParseWav, RefusesWhatCannotBePlayed)
{
    const QByteArray data = Chunk("data", QByteArray(100, '\x80'));
    struct Case {
        const char* what;
        QByteArray wav;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not RIFF", "RIFX" + Le32(4) + "WAVE"},
        {"not WAVE", "RIFF" + Le32(4) + "AVI "},
        {"compressed", Wave(Chunk("fmt ", Format(2, 1, 8000, 4)) + data)},
        {"no format", Wave(data)},
        {"no data", Wave(Chunk("fmt ", Format(1, 1, 8000, 8)))},
        {"24-bit", Wave(Chunk("fmt ", Format(1, 1, 8000, 24)) + data)},
        {"no channels", Wave(Chunk("fmt ", Format(1, 0, 8000, 8)) + data)},
        {"format chunk cut short", Wave(Chunk("fmt ", Format(1, 1, 8000, 8).left(10)))},
        {"format chunk past the end", Wave(Chunk("fmt ", Format(1, 1, 8000, 8).left(10), 16))},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseWav(c.wav).has_value()) << c.what;
    }
}

TEST(Sound, AReplacementSeesEveryPlayAndTheRealOneComesBack)
{
    class TCount final : public ISound {
    public:
        int plays = 0;
        void Play(const QByteArray&) override { ++plays; }
    } counting;
    const TScopedService<SetSound> useCounting(counting);
    Sound().Play("x");
    Sound().Play("y");
    EXPECT_EQ(counting.plays, 2);
    EXPECT_EQ(SetSound(nullptr), &counting);
    EXPECT_NE(&Sound(), &counting);
    // The real service returns at once for an image it cannot play.
    Sound().Play(QByteArray("RIFF"));
}

// With a real output device: the call returns once the clip has played, and a
// sound asked for meanwhile is dropped at once instead of queued. Silence is
// played, so a developer's speakers stay quiet. Without a device (as in CI)
// there is nothing to measure.
TEST(Sound, RealDevicePlaysToTheEndAndDropsASoundAskedForMeanwhile)
{
    PrepareSound();
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        GTEST_SKIP() << "no audio output device here";
    }
    const QByteArray silence = Wave(Chunk("fmt ", Format(1, 1, 11025, 8)) + Chunk("data", QByteArray(3308, '\x80')));
    ASSERT_EQ(ParseWav(silence)->DurationMs(), 300);

    QElapsedTimer overlapTime;
    qint64 overlapMs = -1;
    QTimer::singleShot(100, [&] {
        overlapTime.start();
        Sound().Play(silence);
        overlapMs = overlapTime.elapsed();
    });
    QElapsedTimer clock;
    clock.start();
    Sound().Play(silence);
    const qint64 playedMs = clock.elapsed();

    EXPECT_GE(playedMs, 250) << "returned before the clip had played";
    // A server that stalls is waited for up to a second past the clip, no longer.
    EXPECT_LT(playedMs, 1500) << "waited past the backstop";
    ASSERT_GE(overlapMs, 0) << "the second request did not come while the first played";
    EXPECT_LT(overlapMs, 50) << "the second request was played, not dropped";
}
