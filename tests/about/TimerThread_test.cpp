#include "AboutTestSupport.h"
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

} // namespace

TEST(TimerThread, TicksRunOnTheGuiThreadAndNeverPileUp)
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

TEST(TimerThread, AFailingTickIsReportedAndTheTimerGoesOn)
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

TEST(TimerThread, NoTickRunsAfterDestructionEvenWhenOneIsQueued)
{
    int ticks = 0;
    auto timer = std::make_unique<TTimerThread>(1ms, [&] { ++ticks; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 1; }));

    // A tick is posted and the thread waits for the GUI thread to run it,
    // which is exactly the thread now destroying the timer.
    ASSERT_TRUE(WaitWithoutEvents([&] { return timer->TicksPosted() > timer->TicksRun(); }));
    const int before = ticks;
    QElapsedTimer clock;
    clock.start();
    timer.reset();
    EXPECT_LT(clock.elapsed(), 1000);

    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(ticks, before);
}

TEST(TimerThread, ATickMayDestroyItsOwnTimer)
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

TEST(TimerThread, ANewIntervalCutsTheCurrentWaitShort)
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
