#include "AboutTestSupport.h"
#include "Backstop.h"
#include "platform/TimerThread.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

bool OnGuiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Every timer here is destroyed inside the test, and a timer that does not
// stop hangs its destruction: the backstop turns that into a failure.
class TimerThread : public testing::Test {
    TBackstop wholeTest{5s, "the test"};
};

} // namespace

TEST_F(TimerThread, TicksRunOnTheGuiThreadAndNeverPileUp)
{
    int ticks = 0;
    int offThread = 0;
    TTimerThread timer(1ms, [&] {
        ++ticks;
        offThread += OnGuiThread() ? 0 : 1;
    });

    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 5; }));
    EXPECT_EQ(offThread, 0);

    // While the GUI thread is busy the timer waits for its one tick in flight
    // instead of queueing one per interval.
    ASSERT_TRUE(WaitWithoutEvents([&] { return timer.TicksPosted() > timer.TicksRun(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(timer.TicksPosted(), timer.TicksRun() + 1);

    const int before = ticks;
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, before + 1);
}

TEST_F(TimerThread, AFailingTickIsReportedAndTheTimerGoesOn)
{
    TRecordingMessages shown;
    int ticks = 0;
    TTimerThread timer(1ms, [&] {
        ++ticks;
        if (ticks == 1) {
            throw std::runtime_error("The picture could not be drawn");
        }
    });

    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(shown.errors, QStringList{"The picture could not be drawn"});
    EXPECT_TRUE(shown.messages.isEmpty());
}

TEST_F(TimerThread, NoTickRunsAfterDestructionEvenWhenOneIsQueued)
{
    int ticks = 0;
    auto timer = std::make_unique<TTimerThread>(1ms, [&] { ++ticks; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 1; }));

    // A tick is posted and the thread waits for the GUI thread to run it,
    // which is exactly the thread now destroying the timer.
    ASSERT_TRUE(WaitWithoutEvents([&] { return timer->TicksPosted() > timer->TicksRun(); }));
    const int before = ticks;
    {
        const TBackstop backstop(3s, "destroying a timer with a tick queued");
        timer.reset();
    }

    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(ticks, before);
}

TEST_F(TimerThread, ATickMayDestroyItsOwnTimer)
{
    int ticks = 0;
    std::unique_ptr<TTimerThread> timer;
    timer = std::make_unique<TTimerThread>(1ms, [&] {
        ++ticks;
        timer.reset();
    });

    ASSERT_TRUE(ProcessEventsUntil([&] { return timer == nullptr; }));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(ticks, 1);
}

TEST_F(TimerThread, ANewIntervalCutsTheCurrentWaitShort)
{
    int ticks = 0;
    TTimerThread timer(1h, [&] { ++ticks; });
    timer.SetInterval(1ms);
    EXPECT_EQ(timer.Interval(), 1ms);
    EXPECT_TRUE(ProcessEventsUntil([&] { return ticks >= 2; }, 2s));

    timer.SetInterval(1h);
    // Let a tick that was already on its way finish.
    ProcessEventsUntil([] { return false; }, 20ms);
    const int before = ticks;
    ProcessEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(ticks, before);
}

TEST_F(TimerThread, DestructionStopsTheThreadWhateverItWaitsFor)
{
    struct TCase {
        const char* state;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds newInterval; // 0: left as it is
    };
    const TCase cases[] = {
        {"waiting a long interval", 1h, 0ms},
        {"just told of a new interval", 1h, 2h},
        {"ticking as fast as it can", 0ms, 0ms},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.state);
        int ticks = 0;
        auto timer = std::make_unique<TTimerThread>(c.interval, [&] { ++ticks; });
        if (c.newInterval != 0ms) {
            timer->SetInterval(c.newInterval);
        }
        QCoreApplication::processEvents();
        {
            const TBackstop backstop(3s, std::string("destroying a timer ") + c.state);
            timer.reset();
        }
        const int before = ticks;
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(ticks, before);
    }
}
