#pragma once
// Helpers shared by the About box tests.

#include "RecordingMessages.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <thread>

// Waits until the condition holds or the time is up, running the event loop
// meanwhile or not (so that whatever is posted stays queued); returns whether
// the condition holds.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout, bool runEvents)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        if (runEvents) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename Condition>
bool ProcessEventsUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return WaitUntil(condition, timeout, true);
}

template <typename Condition>
bool WaitWithoutEvents(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return WaitUntil(condition, timeout, false);
}

