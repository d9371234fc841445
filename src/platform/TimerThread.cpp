#include "platform/TimerThread.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

TTimerThread::TTimerThread(std::chrono::milliseconds interval, std::function<void()> tick)
    : state(std::make_shared<TState>())
{
    state->interval = interval;
    state->tick = std::move(tick);
    thread = std::thread(&TTimerThread::Run, state);
}

TTimerThread::~TTimerThread()
{
    {
        const std::lock_guard lock(state->mutex);
        state->stop = true;
    }
    // The stop also wakes a thread that waits for its tick to run, so this
    // cannot wait on the GUI thread that is busy right here.
    state->wake.notify_all();
    thread.join();
    // The thread's reference is gone with it; dropping ours turns any tick
    // still queued on the GUI thread into a no-op.
    state.reset();
}

void TTimerThread::SetInterval(std::chrono::milliseconds interval)
{
    {
        const std::lock_guard lock(state->mutex);
        state->interval = interval;
        state->intervalChanged = true;
    }
    state->wake.notify_all();
}

std::chrono::milliseconds TTimerThread::Interval() const
{
    const std::lock_guard lock(state->mutex);
    return state->interval;
}

void TTimerThread::Run(std::shared_ptr<TState> state)
{
    std::unique_lock lock(state->mutex);
    while (!state->stop) {
        const bool woken = state->wake.wait_for(lock, state->interval,
                                                [&] { return state->stop || state->intervalChanged; });
        if (woken) {
            state->intervalChanged = false;
            continue;
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QCoreApplication::closingDown()) {
            continue;
        }
        state->tickDone = false;
        ++state->posted;
        QMetaObject::invokeMethod(
            app, [weakState = std::weak_ptr<TState>(state)] { RunTick(weakState); }, Qt::QueuedConnection);
        state->wake.wait(lock, [&] { return state->stop || state->tickDone; });
    }
}

void TTimerThread::RunTick(const std::weak_ptr<TState>& weakState)
{
    // Holding the state keeps it valid even if the tick's owner goes away
    // while an error box runs its own event loop.
    const std::shared_ptr<TState> state = weakState.lock();
    if (!state) {
        return;
    }
    try {
        state->tick();
    } catch (const std::exception& e) {
        Messages().ShowError(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Messages().ShowError(nullptr, QCoreApplication::translate("TTimerThread", "Unknown error."));
    }
    ++state->run;
    {
        const std::lock_guard lock(state->mutex);
        state->tickDone = true;
    }
    state->wake.notify_all();
}
