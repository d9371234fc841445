#include "platform/Sound.h"

#include "ScopedService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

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

namespace {

QByteArray Silence(std::int32_t ms)
{
    return Wave(Chunk("fmt ", Format(1, 1, 11025, 8)) + Chunk("data", QByteArray((11025 * ms + 999) / 1000, '\x80')));
}

bool SoundServerAnswers()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

// Waits for the background look-up; a hang fails in seconds.
::testing::AssertionResult Answered(const TAudioSound& sound)
{
    if (QTest::qWaitFor([&] { return sound.Output() != TAudioSound::TOutput::Pending; }, 5000)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the device look-up did not answer";
}

} // namespace

// Against the sound server that scripts/test starts (a null sink, so a
// developer's speakers stay quiet): Play hands the clip over and returns at
// once without running the event loop, the clip plays to its end, a clip asked
// for meanwhile plays after it, and the device is asked for once.
TEST(AudioSound, PlaysOnARealServerInOrderWithoutHoldingTheCaller)
{
    if (!SoundServerAnswers()) {
        GTEST_SKIP() << "no sound server answers here; scripts/test starts one with a null sink";
    }
    std::atomic<int> lookups = 0;
    TAudioSound sound([&] {
        ++lookups;
        return LoadDefaultSoundDevice();
    });
    EXPECT_EQ(sound.Output(), TAudioSound::TOutput::NotAsked);
    sound.Prepare();
    ASSERT_TRUE(Answered(sound));
    ASSERT_EQ(sound.Output(), TAudioSound::TOutput::Ready);

    const QByteArray clip = Silence(300);
    ASSERT_EQ(ParseWav(clip)->DurationMs(), 300);
    for (int round = 1; round <= 2; ++round) {
        bool eventLoopRan = false;
        QTimer::singleShot(0, [&] { eventLoopRan = true; });
        QElapsedTimer clock;
        clock.start();
        sound.Play(clip);
        EXPECT_LT(clock.elapsed(), 100) << "Play waited for the clip";
        EXPECT_FALSE(eventLoopRan) << "Play let other events run, round " << round;
        EXPECT_TRUE(sound.Playing());
        EXPECT_EQ(sound.ClipsQueued(), 2 * round - 1);

        QTest::qWait(100);
        clock.restart();
        sound.Play(clip);
        EXPECT_LT(clock.elapsed(), 100) << "Play waited for the clip before";
        EXPECT_EQ(sound.ClipsQueued(), 2 * round) << "a clip asked for while one played was dropped";

        ASSERT_TRUE(QTest::qWaitFor([&] { return !sound.Playing(); }, 5000)) << "the clips never ended";
        // The second clip waited for the first: both are heard whole.
        const qint64 playedMs = clock.elapsed() + 100;
        EXPECT_GE(playedMs, 600) << "the clips overlapped or one was cut short";
        // A null sink with no stream renders in blocks of two seconds, so the
        // first round may wait that long for the sink to take the stream's
        // short latency; the second round plays on the settled stream.
        EXPECT_LT(playedMs, round == 1 ? 4500 : 2500) << "the clips took far longer than their length";
    }
    EXPECT_EQ(lookups, 1);
}

// A sound server that holds the look-up (a stuck one takes 30 s to give up)
// or that is not there: every Play returns at once and plays nothing.
TEST(AudioSound, SilentAndNeverWaitingWithoutAnAnswerOrADevice)
{
    std::atomic<bool> answer = false;
    TAudioSound sound([&] {
        while (!answer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::unique_ptr<ISoundDevice>();
    });
    QElapsedTimer clock;
    clock.start();
    sound.Play(Silence(300));
    sound.Play(Silence(300));
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(sound.Output(), TAudioSound::TOutput::Pending);
    EXPECT_EQ(sound.ClipsQueued(), 0);
    EXPECT_FALSE(sound.Playing());

    answer = true;
    ASSERT_TRUE(Answered(sound));
    EXPECT_EQ(sound.Output(), TAudioSound::TOutput::None);
    clock.restart();
    sound.Play(Silence(300));
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(sound.ClipsQueued(), 0);
    EXPECT_FALSE(sound.Playing());
}

// Sounds asked for while the look-up still runs wait for its answer and are
// handed over in order as soon as it comes, without another sound to carry
// them; a sound that waited too long to belong to its move is not.
TEST(AudioSound, SoundsAskedBeforeTheDeviceAnswersArePlayedInOrderOnceItDoes)
{
    class TKeeper final : public ISoundDevice {
    public:
        explicit TKeeper(std::vector<std::int64_t>& heard) : lengths(heard) {}
        bool Supports(const TWavClip&) const override { return true; }
        void Queue(const TWavClip& clip) override { lengths.push_back(clip.DurationMs()); }
        bool Busy() const override { return false; }

    private:
        std::vector<std::int64_t>& lengths;
    };
    struct TCase {
        const char* what;
        std::int32_t waitMs; // between the sounds asked for and the answer
        std::vector<std::int64_t> handed;
    };
    const TCase cases[] = {
        {"answered soon", 50, {100, 200, 300}},
        {"answered after the sounds went stale", 1300, {}},
    };
    for (const TCase& c : cases) {
        std::vector<std::int64_t> heard;
        std::atomic<bool> answer = false;
        TAudioSound sound([&] {
            while (!answer) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return std::unique_ptr<ISoundDevice>(new TKeeper(heard));
        });
        for (const std::int32_t ms : {100, 200, 300}) {
            sound.Play(Silence(ms));
        }
        EXPECT_EQ(sound.ClipsQueued(), 0) << c.what;
        QTest::qWait(c.waitMs);
        answer = true;
        ASSERT_TRUE(Answered(sound)) << c.what;
        // Handed over by the event loop alone, not by a later Play.
        const auto handed = static_cast<std::int64_t>(c.handed.size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sound.ClipsQueued() == handed; }, 2000)) << c.what;
        QTest::qWait(50);
        EXPECT_EQ(heard, c.handed) << c.what;
        EXPECT_EQ(sound.ClipsQueued(), handed) << c.what;
    }
}

// The module is found from the program's own place, and one that is missing,
// is no library or is not ours leaves the game silent instead of stopping it.
TEST(SoundModule, FoundInTheBuildTreeAndRefusedWhenUnfit)
{
    const QStringList candidates = SoundModuleCandidates();
    EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                            [](const QString& path) { return QFileInfo(path).isFile(); }))
        << "no module at " << candidates.join(QStringLiteral(", ")).toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("libmorvask_audio.so"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f" "ELF and then nothing of the kind");
    file.close();
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &info), 0);
    const QString notOurs = QString::fromLocal8Bit(info.dli_fname);

    for (const QString& path : {dir.filePath(QStringLiteral("missing.so")), dir.path(), garbage, notOurs}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(LoadDefaultSoundDevice(path), nullptr) << path.toStdString();
        EXPECT_LT(clock.elapsed(), 1000) << path.toStdString();
    }
}
