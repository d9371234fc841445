/*
 * Runs a background thread that keeps one PostgreSQL connection listening on the channel and
 * passes each announcement on it to the change callback. The constructor makes a nonblocking
 * eventfd before it starts the thread. The destructor writes to that eventfd, which the thread
 * polls both beside the database socket and while it pauses, and then joins the thread. Any
 * failure drops the connection, goes to the failure callback, and is followed by a reconnect after
 * a pause that doubles from 100 ms up to 2 s. After each reconnect the change callback hears 0
 * once.
 */
#include "PgListener.h"

#include "PgConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Quoting for an identifier, so any channel name is safe in LISTEN.
std::string QuotedIdentifier(const std::string& name)
{
    // Each embedded double quote is doubled inside the quotes, so a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

} // namespace

TPgListener::TPgListener(std::string databaseAddress, std::string channelName, TCallback changed,
                         std::function<void(const std::string&)> failed)
    : address(std::move(databaseAddress)), channel(std::move(channelName)), onChange(std::move(changed)),
      onFailure(std::move(failed)), wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // If this throws, the destructor never runs, so no thread is left to join.
    if (wakeFd < 0) {
        throw std::runtime_error("cannot make an event descriptor");
    }
    // The thread starts last, once wakeFd is valid, because Run polls it from the first pass.
    worker = std::thread([this] { Run(); });
}

TPgListener::~TPgListener()
{
    // An eventfd takes an 8-byte counter; any nonzero write makes it readable to both poll sites
    // for good, since nothing ever reads it.
    const std::uint64_t one = 1;
    // The thread reads the descriptor only to learn that it must stop.
    [[maybe_unused]] const auto written = write(wakeFd, &one, sizeof one);
    // The thread is joined before the descriptor is closed, so it never polls a closed or reused
    // descriptor.
    worker.join();
    close(wakeFd);
}

bool TPgListener::Pause(std::chrono::milliseconds pause)
{
    pollfd wake{wakeFd, POLLIN, 0};
    // poll returns 0 only when the whole pause passed without a write to wakeFd; that is the only
    // case that goes on reconnecting.
    return poll(&wake, 1, static_cast<int>(pause.count())) == 0;
}

void TPgListener::Run()
{
    using namespace std::chrono_literals;
    auto pause = 100ms;
    bool heardBefore = false;
    for (;;) {
        std::unique_ptr<TPgConnection> connection;
        try {
            // Uses the connection's default deadline; a failure to connect raises EPgUnavailable,
            // which the EPgStore handler below catches.
            connection = std::make_unique<TPgConnection>(address);
            connection->Exec("LISTEN " + QuotedIdentifier(channel));
            // This is never set back to false after a later break.
            listening = true;
            pause = 100ms;
            // Announcements made while disconnected were lost, so 0 tells the callback that any
            // puzzle may have changed.
            if (heardBefore) {
                onChange(0);
            }
            heardBefore = true;
            for (;;) {
                // The wait has no timeout because announcements can come at any time; only the
                // stop signal or socket activity ends it.
                pollfd watched[2] = {{wakeFd, POLLIN, 0}, {connection->Socket(), POLLIN, 0}};
                if (poll(watched, 2, -1) < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    throw EPgUnavailable("cannot wait for announcements");
                }
                // Stopping takes precedence over notifications that are pending at the same time.
                if ((watched[0].revents & POLLIN) != 0) {
                    return;
                }
                for (const auto& [heardChannel, payload] : connection->TakeNotifications()) {
                    if (heardChannel == channel) {
                        // A payload of "7" gives 7; "12", "0" or text that is not a number give 0,
                        // meaning any puzzle.
                        const long level = std::strtol(payload.c_str(), nullptr, 10);
                        onChange(level >= 1 && level <= 10 ? static_cast<std::int32_t>(level) : 0);
                    }
                }
            }
        } catch (const EPgStore& failure) {
            // EPgUnavailable is a subclass of EPgStore, so broken connections and refused
            // statements both end up here.
            if (onFailure) {
                onFailure(std::string("announcements of changes not heard, connecting again: ") + failure.what());
            }
        } catch (const std::exception& failure) {
            // From the callback: the thread must outlive it, or the process ends.
            if (onFailure) {
                onFailure(std::string("a change could not be handled: ") + failure.what());
            }
        }
        // The failed connection is dropped before pausing, so no socket is held open while
        // waiting.
        connection.reset();
        if (!Pause(pause)) {
            return;
        }
        // The pauses run 100, 200, 400, 800, 1600 ms and then stay at 2000 ms until a LISTEN
        // succeeds again.
        pause = std::min<std::chrono::milliseconds>(pause * 2, 2s);
    }
}
