// What a player hears: the sound server's own output, recorded from the
// monitor of its sink while the game plays through the real sound service.

#include "GameTestSupport.h"
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr int RecordRate = 22050;
constexpr int WindowsPerSecond = 100;
// A 10 ms window counts as heard when its mean absolute sample (16-bit
// scale) is above this; the null sink's silence is exactly zero.
constexpr double AudibleLevel = 300;

bool SoundServerAnswers()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

// Which 10 ms windows of 16-bit samples are heard.
std::vector<bool> Heard(const std::vector<std::int32_t>& samples, int rate)
{
    const std::size_t window = static_cast<std::size_t>(rate / WindowsPerSecond);
    std::vector<bool> heard;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            sum += std::abs(samples[i]);
        }
        heard.push_back(sum / static_cast<double>(window) > AudibleLevel);
    }
    return heard;
}

std::int32_t CountHeard(const std::vector<bool>& heard, std::size_t from = 0)
{
    std::int32_t count = 0;
    for (std::size_t i = from; i < heard.size(); ++i) {
        count += heard[i] ? 1 : 0;
    }
    return count;
}

// A clip of the resource table, read here on its own terms: the game's clips
// are 8-bit unsigned mono PCM, found by walking the RIFF chunks.
struct TTableClip {
    std::vector<bool> heard;
    std::size_t windows = 0;
};

TTableClip FromTable(const char* name)
{
    const QByteArray wav = ResourceSound(name);
    TTableClip clip;
    int rate = 0;
    QByteArray data;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const auto size = static_cast<qsizetype>(qFromLittleEndian<quint32>(wav.constData() + at + 4));
        if (id == "fmt ") {
            EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + at + 10), 1) << name << " is not mono";
            EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + at + 22), 8) << name << " is not 8-bit";
            rate = static_cast<int>(qFromLittleEndian<quint32>(wav.constData() + at + 12));
        } else if (id == "data") {
            data = wav.mid(at + 8, size);
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_GT(rate, 0) << name;
    EXPECT_FALSE(data.isEmpty()) << name;
    if (rate <= 0) {
        return clip;
    }
    std::vector<std::int32_t> samples;
    for (const char byte : data) {
        samples.push_back((static_cast<std::int32_t>(static_cast<std::uint8_t>(byte)) - 128) * 256);
    }
    clip.heard = Heard(samples, rate);
    clip.windows = clip.heard.size();
    return clip;
}

// The sink's monitor, recorded by the sound server's own client while alive.
class TRecording {
public:
    TRecording() : path(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(
                       QStringLiteral("morvask-heard-%1.raw").arg(QCoreApplication::applicationPid())))
    {
        QFile::remove(path);
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=%1").arg(RecordRate), QStringLiteral("--channels=1"),
                        QStringLiteral("--raw"), path});
    }
    ~TRecording()
    {
        Stop();
        QFile::remove(path);
    }

    // True once the recorder delivers samples.
    bool Started()
    {
        return recorder.waitForStarted(3000) &&
               QTest::qWaitFor([this] { return QFileInfo(path).size() >= RecordRate / 5; }, 5000);
    }

    std::vector<bool> Stop()
    {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.terminate();
            if (!recorder.waitForFinished(3000)) {
                recorder.kill();
                recorder.waitForFinished(3000);
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        std::vector<std::int32_t> samples;
        for (qsizetype at = 0; at + 2 <= bytes.size(); at += 2) {
            samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + at));
        }
        return Heard(samples, RecordRate);
    }

private:
    QString path;
    QProcess recorder;
};

class TFixedDraw final : public IRandom {
public:
    void Seed(std::uint64_t) override {}
    std::int32_t Between(std::int32_t, std::int32_t) override { return 3; }
};

class HearingTest : public GameTest {
protected:
    void SetUp() override
    {
        if (!SoundServerAnswers()) {
            GTEST_SKIP() << "no sound server answers here; scripts/test starts one with a null sink";
        }
        GameTest::SetUp();
        // The win sound of the next game is the third fanfare.
        form->btResetClick();
        SetSound(nullptr);
        PrepareSound();
        ASSERT_TRUE(QTest::qWaitFor([] { return AudioSound().Output() != TAudioSound::TOutput::Pending; }, 10'000));
        ASSERT_EQ(AudioSound().Output(), TAudioSound::TOutput::Ready) << "the game does not reach the sound server";
    }

    // Records while `act` runs and for `ms` after it.
    std::vector<bool> Record(const std::function<void()>& act, int ms)
    {
        TRecording recording;
        if (!recording.Started()) {
            ADD_FAILURE() << "parec did not record";
            return {};
        }
        act();
        QTest::qWait(ms);
        return recording.Stop();
    }

    // The first clip is heard from the first audible window, and the second
    // after the first clip's length: each as long as the table has it.
    static void ExpectInOrder(const std::vector<bool>& heard, const TTableClip& first, const TTableClip& second)
    {
        const auto start = std::find(heard.begin(), heard.end(), true);
        ASSERT_NE(start, heard.end()) << "nothing was heard";
        const auto from = static_cast<std::size_t>(start - heard.begin());
        const std::int32_t expectFirst = CountHeard(first.heard);
        const std::int32_t expectSecond = CountHeard(second.heard);
        const std::int32_t total = CountHeard(heard);
        // Resampling blurs a window or two at each edge.
        EXPECT_GE(total, (expectFirst + expectSecond) * 8 / 10)
            << "heard " << total << " windows of " << expectFirst << " + " << expectSecond;
        EXPECT_LE(total, expectFirst + expectSecond + 20);
        EXPECT_GE(CountHeard(heard, from + first.windows), expectSecond * 8 / 10)
            << "the second sound is not heard after the first";
    }

    TFixedDraw draw;
    TScopedService<SetRandom> useDraw{draw};
};

TEST_F(HearingTest, TheWinSoundIsHeardAfterTheWinningMovesClick)
{
    const auto moves = SolvePuzzle(*form->puzzles, 1);
    ASSERT_FALSE(moves.empty());
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        Slide(moves[i]);
    }
    // Whatever the moves before still sound ends before the recording.
    QTest::qWait(1500);
    const TTableClip click = FromTable("WAV_00");
    const TTableClip fanfare = FromTable("WAV_03");
    const auto heard = Record([&] { Slide(moves.back()); },
                              static_cast<int>((click.windows + fanfare.windows) * 10 + 800));
    ASSERT_TRUE(form->solved());
    ExpectInOrder(heard, click, fanfare);
}

TEST_F(HearingTest, AResetClickedRightAfterAMoveIsHeardAfterItsClick)
{
    // A null sink with no stream renders in blocks of two seconds, so the
    // first clip of a process can be held that long before the sink takes
    // the stream's short latency. One move and a restart open the stream and
    // let the sink settle before the recording.
    Drag('J', -40, 0);
    ASSERT_EQ(form->movedSteps(), 1);
    form->btResetClick();
    ASSERT_EQ(form->movedSteps(), 0);
    QTest::qWait(2500);
    const TTableClip click = FromTable("WAV_00");
    const TTableClip chime = FromTable("RESETWAV");
    const auto heard = Record(
        [&] {
            Drag('J', -40, 0);
            ASSERT_EQ(form->movedSteps(), 1);
            form->btReset->click();
        },
        static_cast<int>((click.windows + chime.windows) * 10 + 800));
    EXPECT_EQ(form->movedSteps(), 0);
    ExpectInOrder(heard, click, chime);
}

} // namespace
