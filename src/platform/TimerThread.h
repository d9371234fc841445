#pragma once
// A timer that runs on its own thread and hands each tick to the GUI thread.
//
// The thread waits its interval on a stop event; when the wait times out it
// posts the tick to the GUI thread and waits until the tick has run, so ticks
// never pile up and the period is the interval plus the tick's own time. An
// exception thrown by a tick goes to the application's error box and the
// timer goes on. Destroying the timer stops the thread and waits for it; no
// tick runs afterwards, not even one already posted.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TTimerThread {
public:
    // Starts at once. The tick is always called on the GUI thread.
    TTimerThread(std::chrono::milliseconds interval, std::function<void()> tick);
    ~TTimerThread();
    TTimerThread(const TTimerThread&) = delete;
    TTimerThread& operator=(const TTimerThread&) = delete;

    // Takes effect at once: a wait in progress starts over with the new interval.
    void SetInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds Interval() const;

    // Ticks posted to the GUI thread, and ticks that have run there. One more
    // posted than run means a tick is on its way.
    std::int64_t TicksPosted() const { return state->posted.load(); }
    std::int64_t TicksRun() const { return state->run.load(); }

private:
    // Everything the thread and a posted tick share. A posted tick holds only
    // a weak reference, so once the timer is gone the tick finds nothing to run.
    struct TState {
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        bool intervalChanged = false;
        bool tickDone = false;
        std::chrono::milliseconds interval;
        std::function<void()> tick;
        std::atomic<std::int64_t> posted{0};
        std::atomic<std::int64_t> run{0};
    };

    static void Run(std::shared_ptr<TState> state);
    static void RunTick(const std::weak_ptr<TState>& weakState);

    std::shared_ptr<TState> state;
    std::thread thread;
};
