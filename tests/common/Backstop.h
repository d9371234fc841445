#pragma once
// Ends the test program with a failure when the code it watches has not
// finished in time. A hang cannot be failed from inside the thread that
// hangs, and without this it would hold up the whole run until the test
// runner's own limit, minutes later.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

class TBackstop {
public:
    TBackstop(std::chrono::milliseconds timeLimit, std::string watched)
        : limit(timeLimit), what(std::move(watched)), watcher([this] { Watch(); })
    {
    }
    ~TBackstop()
    {
        {
            const std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_all();
        watcher.join();
    }
    TBackstop(const TBackstop&) = delete;
    TBackstop& operator=(const TBackstop&) = delete;

private:
    void Watch()
    {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, limit, [this] { return finished; })) {
            return;
        }
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "\n%s.%s: FAILED: %s did not finish within %lld ms\n",
                     test != nullptr ? test->test_suite_name() : "?", test != nullptr ? test->name() : "?",
                     what.c_str(), static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    const std::chrono::milliseconds limit;
    const std::string what;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread watcher;
};
