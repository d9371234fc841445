#pragma once
// Hears the changes any records server announces over PostgreSQL, on a
// connection and thread of its own, and hands each to a callback: the puzzle
// changed, or 0 when any may have. After the connection broke and came back,
// the callback hears 0 once, since announcements made meanwhile were never
// heard.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class TPgListener {
public:
    using TCallback = std::function<void(std::int32_t level)>;

    // Starts listening at once; connecting (and connecting again) happens on
    // the thread, and the callbacks run on it. `failed` hears each
    // failure, for the log.
    TPgListener(std::string databaseAddress, std::string channelName, TCallback changed,
                std::function<void(const std::string&)> failed = {});
    // Stops the thread promptly, even while it waits to reconnect.
    ~TPgListener();
    TPgListener(const TPgListener&) = delete;
    TPgListener& operator=(const TPgListener&) = delete;

    // True once the first LISTEN took effect; changes committed after that
    // are heard.
    bool IsListening() const { return listening.load(); }

private:
    void Run();
    // Sleeps up to `pause`; false when asked to stop meanwhile.
    bool Pause(std::chrono::milliseconds pause);

    const std::string address;
    const std::string channel;
    const TCallback onChange;
    const std::function<void(const std::string&)> onFailure;
    int wakeFd = -1;
    std::atomic<bool> listening{false};
    std::thread worker;
};
