/*
 * Runs hostile-client scenarios against a freshly started server process; each scenario returns a
 * pass flag and a one-line detail. Each scenario starts its own server through TServerRun or
 * TServerProcess, with a database and log in setup.Folder, and drives it over raw loopback
 * sockets. TCrowd threads hold hundreds or thousands of connections, Flood streams oversized
 * requests, and Exchange and ReadReply carry single request-answer pairs. Results come from the
 * answers, from /proc readings of the server (TMemoryWatch, CpuSeconds, OpenFiles) and from a
 * read-only count of stored rows afterwards. HostileCases lists the scenarios by name, and Full
 * picks the larger numbers over the CI ones.
 */
#include "Hostile.h"

#include "LoadRun.h"
#include "ServerProcess.h"
#include "recordcode/RecordCode.h"

#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// Fractional milliseconds on the steady clock, so timings are not disturbed if the wall clock
// changes during a run.
double MillisSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The full size uses the larger crowds and floods; any other size uses the smaller numbers given
// in the case descriptions as "CI".
bool Full(const THostileSetup& setup)
{
    return setup.Size == THostileSize::Full;
}

std::string Format(const char* format, auto... values)
{
    // A fixed 512-byte buffer: snprintf truncates longer results, so a detail line is at most 511
    // characters.
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// 127.0.0.{2+i}: the crowds come from addresses of their own, apart from
// the client that measures, which uses 127.0.0.1.
std::string CrowdAddress(std::size_t i)
{
    return "127.0.0." + std::to_string(2 + i);
}

// A blocking TCP connection to 127.0.0.1:port from `from`, with send and
// receive bounded by `timeoutMs`; -1 when it cannot be made in that time.
int ConnectFrom(const std::string& from, int port, int timeoutMs)
{
    // SOCK_CLOEXEC keeps these sockets out of the server processes the scenarios start later.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // The limit is split into seconds and microseconds: 2500 ms gives {2, 500000}. On Linux the
    // send limit also bounds connect.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Binding to `from` with port 0 lets the kernel pick the source port while fixing the source
    // address. The server sees `from` as the peer, which is what per-address limits act on.
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed bind or connect closes the socket so no descriptor is leaked, and the caller gets
    // -1.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads an answer until its body is complete or the connection ends.
TReply ReadReply(int fd, int timeoutMs, TClock::time_point start)
{
    TReply reply;
    char buffer[8192];
    for (;;) {
        // The answer is complete once the blank line after the headers has arrived and as many
        // body bytes as Content-Length says. Without that header, the length stays 0 and the
        // answer ends at the blank line.
        const auto headerEnd = reply.Raw.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            std::size_t length = 0;
            const auto at = reply.Raw.find("Content-Length: ");
            if (at != std::string::npos && at < headerEnd) {
                // Adding 16 skips the text "Content-Length: ". The match is case-sensitive and
                // only counts when it lies inside the header block.
                length = std::strtoul(reply.Raw.c_str() + at + 16, nullptr, 10);
            }
            // For example, with the blank line at offset 100 and a length of 20, reading stops
            // once 124 bytes are in.
            if (reply.Raw.size() >= headerEnd + 4 + length) {
                break;
            }
        }
        pollfd ready{fd, POLLIN, 0};
        // The budget is counted from the caller's `start`. In Exchange that includes the connect,
        // so connect and read share one limit.
        const int left = timeoutMs - static_cast<int>(MillisSince(start));
        // A poll timeout or error both count as timed out; whatever bytes arrived stay in Raw.
        if (left <= 0 || poll(&ready, 1, left) <= 0) {
            reply.TimedOut = true;
            break;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // recv returning 0 means the server closed the connection in an orderly way; a reset
        // returns -1. Both end the read as Closed.
        if (got <= 0) {
            reply.Closed = true;
            break;
        }
        reply.Raw.append(buffer, static_cast<std::size_t>(got));
    }
    // Past any "100 Continue" to the final answer.
    std::size_t line = 0;
    // Each interim "100" answer ends with its own blank line, so the search moves `line` to the
    // start of the next status line.
    while (reply.Raw.compare(line, 13, "HTTP/1.1 100 ") == 0) {
        line = reply.Raw.find("\r\n\r\n", line) + 4;
    }
    // "HTTP/1.1 " is 9 characters, so atoi at offset 9 reads the three-digit code. The size check
    // makes sure those digits have arrived. Without a status line, Status stays 0.
    if (reply.Raw.size() > line + 12 && reply.Raw.compare(line, 5, "HTTP/") == 0) {
        reply.Status = std::atoi(reply.Raw.c_str() + line + 9);
    }
    reply.Millis = MillisSince(start);
    return reply;
}

std::string GetRequest(const std::string& path = "/morvask/")
{
    // Connection: close asks the server to end the connection after answering; ReadReply still
    // stops at the body's length.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

std::string PostRequest(const std::string& body, const std::string& extraHeaders = {})
{
    // Each extra header must end with \r\n, because it sits between Connection and Content-Length.
    // The length is the body's exact byte count.
    return "POST /morvask/submit.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ValidBody(const std::string& name, std::int32_t level = 3, std::int32_t steps = 57,
                      const std::string& stamp = RecentStamp())
{
    // The code is computed from the same stamp, level and steps. A body therefore passes the
    // record check unless a case sets one of those to break a rule.
    return RecordQuery(name, level, steps, stamp, RecordCode(stamp, level, steps));
}

// Resident memory of a process in MB; 0 when it has ended.
double ResidentMegabytes(pid_t pid)
{
    // VmRSS is given in kB, so dividing by 1024 gives MB. Adding 6 skips the "VmRSS:" label;
    // strtod skips the spaces after it.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    // Once the process has ended, the status file is gone or has no VmRSS line, and the result is
    // 0.
    return 0;
}

// CPU seconds a process has used.
double CpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field of stat is the command name in parentheses and may itself contain spaces or
    // ')'. Parsing therefore starts after the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // Adding 2 skips ") ", so the first word read is field 3. Fields 14 and 15 are user and system
    // time in clock ticks.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    // Ticks are divided by the tick rate; with 100 ticks a second, 250 ticks are 2.5 CPU seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::size_t OpenFiles(pid_t pid)
{
    std::error_code error;
    const std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    // One entry in /proc/<pid>/fd per open descriptor; the iterator skips "." and "..". An
    // unreadable directory, such as one for an ended process, counts as 0.
    return error ? 0 : static_cast<std::size_t>(std::distance(fds, std::filesystem::directory_iterator()));
}

// Samples a process's resident memory in the background and keeps the peak.
class TMemoryWatch {
public:
    // atRest is read once, before sampling starts, and feeds WithinBound. At rest 20 MB the bound
    // is 100 MB; at rest 60 MB it is 130 MB.
    explicit TMemoryWatch(pid_t watched) : pid(watched), atRest(ResidentMegabytes(watched))
    {
        // The sampling thread reads the server's resident size every 50 ms until the destructor
        // sets done.
        thread = std::thread([this] {
            while (!done) {
                const double now = ResidentMegabytes(pid);
                double seen = peak.load();
                // The compare-exchange loop only raises the peak. When another write got in first,
                // compare_exchange_weak reloads `seen` and the loop checks again.
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~TMemoryWatch()
    {
        // The thread notices done after its current 50 ms sleep, so destruction can take that
        // long. It must join before pid and peak go away.
        done = true;
        thread.join();
    }
    TMemoryWatch(const TMemoryWatch&) = delete;
    TMemoryWatch& operator=(const TMemoryWatch&) = delete;
    double Peak() const { return peak; }
    // The server must stay under 100 MB whatever a client sends. A build
    // with sanitizers takes more than that at rest; it is allowed the same
    // room above its resting size as the plain build has.
    bool WithinBound() const { return peak < std::max(100.0, atRest + 70.0); }
    std::string Report() const
    {
        return Format("server resident peak %.1f MB (%.1f MB at rest)", peak.load(), atRest);
    }

private:
    pid_t pid;
    double atRest;
    std::atomic<bool> done{false};
    // Shared between the sampling thread and Peak/Report on the test's thread, hence atomic.
    std::atomic<double> peak{0};
    std::thread thread;
};

// A crowd of connections held open from several addresses. Idle ones send
// nothing; slow ones send one byte of a never-ending request every interval.
// Heavy ones send `heavy` bytes of a header at once and then nothing.
// One the server closes is opened again, as an attacker would.
class TCrowd {
public:
    enum class TKind { Idle, Slow, Heavy };

    // The heavy header is built once and only sent by Heavy crowds. Members are grouped by
    // address, perAddress each. The thread starts last, so Hold never sees the vector change size.
    TCrowd(int serverPort, TKind crowdKind, std::size_t addresses, std::size_t perAddress,
           std::chrono::milliseconds interval = std::chrono::milliseconds(2000), std::size_t heavyBytes = 0)
        : port(serverPort), kind(crowdKind),
          heavy("GET /morvask/ HTTP/1.1\r\nHost: x\r\nX-a: " + std::string(heavyBytes, 'a')), every(interval)
    {
        for (std::size_t a = 0; a < addresses; ++a) {
            for (std::size_t i = 0; i < perAddress; ++i) {
                // An Fd of -1 marks a member with no connection; Hold connects it, or reconnects
                // it after the server closes it.
                members.push_back({CrowdAddress(a), -1, {}});
            }
        }
        thread = std::thread([this] { Hold(); });
    }
    ~TCrowd()
    {
        // Hold stops after its current round, which can include connect attempts of up to 300 ms
        // each. The sockets are closed only after the join, so the thread is no longer using them.
        done = true;
        thread.join();
        for (auto& member : members) {
            if (member.Fd >= 0) {
                close(member.Fd);
            }
        }
    }
    TCrowd(const TCrowd&) = delete;
    TCrowd& operator=(const TCrowd&) = delete;

    // Waits until every member has been connected once (or the time is up).
    bool WaitConnected(std::chrono::milliseconds limit) const
    {
        const auto until = TClock::now() + limit;
        // Checked every 20 ms; `connected` is raised by Hold on each successful connect.
        while (connected < members.size() && TClock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return connected >= members.size();
    }
    std::size_t ClosedByServer() const { return closedByServer; }
    std::size_t Open() const { return open; }

private:
    struct TMember {
        std::string From;
        int Fd;
        // Only the Slow kind uses this: the earliest time its next byte may go out.
        TClock::time_point NextByte;
        std::size_t Sent = 0; // bytes of the endless request so far
    };

    // Each round reconnects closed members, publishes how many are open, and polls all sockets for
    // up to 100 ms. It then closes those the server ended and sends Slow crowds their next byte.
    void Hold()
    {
        std::vector<pollfd> ready;
        while (!done) {
            std::size_t openNow = 0;
            for (auto& member : members) {
                // Checking done here lets shutdown skip the remaining connect attempts instead of
                // waiting up to 300 ms for each.
                if (member.Fd < 0 && !done) {
                    member.Fd = ConnectFrom(member.From, port, 300);
                    if (member.Fd >= 0) {
                        ++connected;
                        member.Sent = 0;
                        member.NextByte = TClock::now(); // the first byte at once
                        if (kind == TKind::Heavy) {
                            // A non-blocking send can take only part of a large header when the
                            // socket buffer is full; the rest is never sent.
                            send(member.Fd, heavy.data(), heavy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                        }
                    }
                }
                openNow += member.Fd >= 0 ? 1 : 0;
            }
            open = openNow;
            ready.clear();
            for (const auto& member : members) {
                // Members without a connection keep Fd -1. poll ignores negative descriptors, so
                // `ready` stays index-aligned with `members`.
                ready.push_back({member.Fd, POLLIN, 0});
            }
            poll(ready.data(), ready.size(), 100);
            const auto now = TClock::now();
            for (std::size_t i = 0; i < members.size(); ++i) {
                auto& member = members[i];
                if (member.Fd < 0) {
                    continue;
                }
                char buffer[4096];
                // Readable with recv returning 0 or an error means the server ended the
                // connection. If bytes arrive instead, they are read and dropped, and the
                // connection stays open.
                if ((ready[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                    recv(member.Fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                    close(member.Fd);
                    member.Fd = -1;
                    ++closedByServer;
                } else if (kind == TKind::Slow && now >= member.NextByte) {
                    // "GET /morvask/ HTTP/1.1\r\nX-a: aaaa..." never ends.
                    static const std::string endless = "GET /morvask/ HTTP/1.1\r\nX-a: ";
                    // The first 29 bytes spell the request line and the start of a header; every
                    // later byte is 'a'. Sent 0 gives 'G', Sent 29 gives 'a'.
                    const char byte = member.Sent < endless.size() ? endless[member.Sent] : 'a';
                    send(member.Fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ++member.Sent;
                    // With the default interval of 2000 ms, each slow member sends one byte every
                    // 2 s.
                    member.NextByte = now + every;
                }
            }
        }
    }

    int port;
    TKind kind;
    std::string heavy;
    std::chrono::milliseconds every;
    std::vector<TMember> members;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> connected{0};
    std::atomic<std::size_t> closedByServer{0};
    std::atomic<std::size_t> open{0};
    std::thread thread;
};

// Takes the upper middle for an even count: {1, 2, 3, 4} gives 3. An empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct TLatency {
    double GetMedian = 0;
    double PostMedian = 0;
    std::size_t Failed = 0; // tries not answered 200 in time
};

// `tries` GETs of the page and POSTs of new records from 127.0.0.1, one at
// a time with `pause` between tries, each given `timeoutMs`.
TLatency MeasureLatency(int port, std::size_t tries, const std::string& tag,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(0), int timeoutMs = 3000)
{
    // Shared by every call in the process, so each POST names a new record, e.g. "slow-0",
    // "slow-1", and no two collide.
    static std::atomic<int> serial{0};
    TLatency latency;
    std::vector<double> gets;
    std::vector<double> posts;
    for (std::size_t i = 0; i < tries; ++i) {
        const TReply get = Exchange("127.0.0.1", port, GetRequest(), timeoutMs);
        gets.push_back(get.Millis);
        latency.Failed += get.Status == 200 ? 0 : 1;
        const TReply post =
            Exchange("127.0.0.1", port, PostRequest(ValidBody(tag + "-" + std::to_string(serial++), 2, 40)), timeoutMs);
        posts.push_back(post.Millis);
        latency.Failed += post.Status == 200 ? 0 : 1;
        // With the default pause of 0, the tries follow each other with no wait.
        std::this_thread::sleep_for(pause);
    }
    latency.GetMedian = Median(gets);
    latency.PostMedian = Median(posts);
    return latency;
}

struct TServerRun {
    // The database and log are named after the scenario inside setup.Folder. Members initialise in
    // declaration order, so both paths are set before the process is built from them. `wrapper`
    // puts a command, such as prlimit, in front of the server.
    TServerRun(const THostileSetup& setup, const std::string& name, const std::vector<std::string>& wrapper = {})
        : database(setup.Folder + "/" + name + ".sqlite"), log(setup.Folder + "/" + name + ".log"),
          process(std::make_unique<TServerProcess>(setup.Server, database, log, "/morvask/", 0, wrapper,
                                                   UnlimitedSenders()))
    {
    }
    int Port() const { return process->Port(); }
    pid_t Pid() const { return process->Pid(); }

    std::string database;
    std::string log;
    std::unique_ptr<TServerProcess> process;
};

// Stops the server with SIGTERM: true when it ended by itself with status 0,
// not by its own time limit on stopping.
bool StoppedCleanly(TServerRun& server)
{
    // The returned value is read as a wait status: death by a signal, or any nonzero exit code,
    // fails.
    const int status = server.process->Signal(SIGTERM);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::int64_t CountRows(const std::string& database, const std::string& where = "1")
{
    // Returns -1 when the database cannot be opened or the query fails. `where` is pasted into the
    // SQL text, and callers pass only literal conditions.
    sqlite3* db = nullptr;
    std::int64_t rows = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        const std::string sql = "SELECT count(*) FROM records WHERE " + where;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW) {
            rows = sqlite3_column_int64(count, 0);
        }
        sqlite3_finalize(count);
    }
    // sqlite3_open_v2 can hand back a handle even when it fails, so close runs either way; closing
    // a null handle does nothing.
    sqlite3_close(db);
    return rows;
}

THostileOutcome HeldCrowd(const THostileSetup& setup, TCrowd::TKind kind, const char* name)
{
    // With 50 per address this is 1000 connections at full size and 200 for CI.
    const std::size_t addresses = Full(setup) ? 20 : 4;
    TServerRun server(setup, name);
    // A baseline without the crowd; it is only reported, not checked.
    const TLatency quiet = MeasureLatency(server.Port(), 5, std::string(name) + "-quiet");
    // The watch starts before the crowd, so the peak covers the whole time the crowd holds
    // connections.
    TMemoryWatch memory(server.Pid());
    TCrowd crowd(server.Port(), kind, addresses, 50);
    const bool connected = crowd.WaitConnected(std::chrono::seconds(10));
    // A short wait after connecting, so measuring starts with the crowd in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Spread over several rounds of the crowd being cut off and coming back.
    const TLatency loaded =
        MeasureLatency(server.Port(), 20, name, std::chrono::milliseconds(Full(setup) ? 1000 : 100));
    const std::size_t open = crowd.Open();
    THostileOutcome outcome;
    // Every try must be answered 200, both medians must be under 100 ms, and memory must stay
    // within bound.
    outcome.Passed = connected && loaded.Failed == 0 && loaded.GetMedian < 100 && loaded.PostMedian < 100 &&
                     memory.WithinBound();
    outcome.Detail = Format("%zu %s connections from %zu addresses (%zu open at the end, %zu cut off by the server "
                            "meanwhile): median GET %.1f ms, POST %.1f ms over 20 tries (%.1f / %.1f ms without "
                            "them), %zu not answered 200; %s",
                            addresses * 50, kind == TCrowd::TKind::Idle ? "idle" : "slow", addresses, open,
                            crowd.ClosedByServer(),
                            loaded.GetMedian, loaded.PostMedian, quiet.GetMedian, quiet.PostMedian, loaded.Failed,
                            memory.Report().c_str());
    return outcome;
}

THostileOutcome SlowCrowd(const THostileSetup& setup)
{
    return HeldCrowd(setup, TCrowd::TKind::Slow, "slow");
}

THostileOutcome IdleCrowd(const THostileSetup& setup)
{
    return HeldCrowd(setup, TCrowd::TKind::Idle, "idle");
}

THostileOutcome IdleWaves(const THostileSetup& setup)
{
    TServerRun server(setup, "waves");
    // Counts of addresses with 50 connections each: up to 1000 connections at full size, 200 for
    // CI.
    const std::vector<std::size_t> waves = Full(setup) ? std::vector<std::size_t>{2, 4, 8, 16, 20}
                                                       : std::vector<std::size_t>{1, 2, 4};
    THostileOutcome outcome{true, "waves of idle connections (50 per address):"};
    for (const std::size_t addresses : waves) {
        // Each wave is a new crowd, closed at the end of its iteration, so waves do not pile up.
        // How long connecting took is not checked here.
        TCrowd crowd(server.Port(), TCrowd::TKind::Idle, addresses, 50);
        crowd.WaitConnected(std::chrono::seconds(10));
        const TLatency latency = MeasureLatency(server.Port(), 5, "wave");
        // Only the GET median is held to 100 ms here; POST times are measured but not checked.
        outcome.Passed = outcome.Passed && latency.Failed == 0 && latency.GetMedian < 100;
        outcome.Detail += Format(" %zu: GET %.1f ms%s;", addresses * 50, latency.GetMedian,
                                 latency.Failed != 0 ? " (some unanswered)" : "");
    }
    return outcome;
}

THostileOutcome FileLimitFlood(const THostileSetup& setup)
{
    // The server gets a small file limit, and more connections come than it allows.
    const int limit = Full(setup) ? 4096 : 512;
    const std::size_t addresses = Full(setup) ? 100 : 10;
    const std::size_t perAddress = 60;
    // prlimit lowers the descriptor limit of the server alone, not of this test process.
    TServerRun server(setup, "flood", {"/usr/bin/prlimit", "--nofile=" + std::to_string(limit), "--"});
    std::size_t mostFiles = 0;
    double cpu = 0;
    std::size_t open = 0;
    {
        TCrowd crowd(server.Port(), TCrowd::TKind::Idle, addresses, perAddress);
        crowd.WaitConnected(std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // CPU time over a window of 30 samples of 100 ms. Dividing by 3.0 gives the share of one
        // core: 0.6 s used gives 0.2, which is 20% and under the 0.25 bound.
        const double before = CpuSeconds(server.Pid());
        for (int i = 0; i < 30; ++i) {
            mostFiles = std::max(mostFiles, OpenFiles(server.Pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        cpu = (CpuSeconds(server.Pid()) - before) / 3.0;
        open = crowd.Open();
    }
    const TReply after = Exchange("127.0.0.1", server.Port(), GetRequest(), 3000);
    const bool stopped = StoppedCleanly(server);
    THostileOutcome outcome;
    // The server must stay below the file limit and use under a quarter of a core. It must then
    // answer a plain GET within 1 s and stop cleanly.
    outcome.Passed = cpu < 0.25 && mostFiles < static_cast<std::size_t>(limit) && after.Status == 200 &&
                     after.Millis < 1000 && stopped;
    outcome.Detail = Format("%zu connections held (%zu open) against a file limit of %d: server used %.0f%% of a "
                            "core, at most %zu files open; GET afterwards %d in %.0f ms; SIGTERM %s",
                            addresses * perAddress, open, limit, cpu * 100, mostFiles, after.Status, after.Millis,
                            stopped ? "stopped it cleanly" : "did not stop it cleanly");
    return outcome;
}

THostileOutcome RequestTime(const THostileSetup& setup)
{
    TServerRun server(setup, "request-time");
    constexpr int dribblers = 5;
    std::vector<std::thread> threads;
    // A slot stays 0 when the server never closed the connection or the connect failed. Each
    // thread writes only its own slot, and all threads are joined before the slots are read.
    std::vector<double> closedAfter(dribblers, 0);
    for (int d = 0; d < dribblers; ++d) {
        threads.emplace_back([&, d] {
            const auto start = TClock::now();
            const int fd = ConnectFrom("127.0.0.1", server.Port(), 1000);
            if (fd < 0) {
                return;
            }
            const std::string request = "POST /morvask/submit.php HTTP/1.1\r\nHost: x\r\nX-a: " +
                                        std::string(100, 'a');
            // The loop waits up to 1 s per byte for the server to send something, so the request
            // goes out at about a byte a second. Once the request text is used up, its last byte
            // is repeated.
            for (std::size_t i = 0; MillisSince(start) < 15000; ++i) {
                const char byte = request[std::min(i, request.size() - 1)];
                pollfd ready{fd, POLLIN, 0};
                char buffer[512];
                if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1 ||
                    (poll(&ready, 1, 1000) == 1 && recv(fd, buffer, sizeof buffer, 0) <= 0)) {
                    closedAfter[static_cast<std::size_t>(d)] = MillisSince(start);
                    break;
                }
            }
            close(fd);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    THostileOutcome outcome{true, "connections sending a byte a second were closed after (s):"};
    for (const double millis : closedAfter) {
        // Each connection must have been closed, and within 12 s of its start.
        outcome.Passed = outcome.Passed && millis > 0 && millis < 12000;
        outcome.Detail += millis > 0 ? Format(" %.1f", millis / 1000) : std::string(" never (15 s)");
    }
    return outcome;
}

THostileOutcome PerAddress(const THostileSetup& setup)
{
    TServerRun server(setup, "per-address");
    std::vector<int> held;
    // A failed connect is kept as -1, and that descriptor is skipped later.
    for (int i = 0; i < 64; ++i) {
        held.push_back(ConnectFrom("127.0.0.30", server.Port(), 1000));
    }
    // Gives the server time to take in all 64 before the 65th comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The 65th from the same address is refused; one from elsewhere is not.
    const TReply extra = Exchange("127.0.0.30", server.Port(), GetRequest(), 2000);
    const TReply other = Exchange("127.0.0.31", server.Port(), GetRequest(), 2000);
    // The comma operator sends a GET on the first held connection and then reads its answer. If
    // that connection never opened, an empty reply with Status 0 stands in.
    const TReply within = held.front() >= 0 ? (send(held.front(), GetRequest().data(), GetRequest().size(), 0),
                                               ReadReply(held.front(), 2000, TClock::now()))
                                            : TReply{};
    for (const int fd : held) {
        if (fd >= 0) {
            close(fd);
        }
    }
    const bool stopped = StoppedCleanly(server);
    THostileOutcome outcome;
    // The 65th must be closed promptly with no answer (Status 0 and not timed out), while the
    // other address and the held connection are both answered 200.
    outcome.Passed = extra.Status == 0 && !extra.TimedOut && other.Status == 200 && within.Status == 200 && stopped;
    outcome.Detail = Format("64 connections held from one address: the 65th %s; another address got %d; "
                            "a held one got %d; SIGTERM %s",
                            extra.Status != 0 ? "was served" : extra.TimedOut ? "hung" : "was closed at once",
                            other.Status, within.Status, stopped ? "stopped it cleanly" : "did not stop it cleanly");
    return outcome;
}

// Streams `pieces` of a request, `count` times after `head`, while watching
// for the server's answer; stops at the answer or when sending fails.
THostileOutcome Flood(const THostileSetup& setup, const char* name, const std::string& head, const std::string& piece,
                      std::size_t count, const std::string& tail, int expected)
{
    TServerRun server(setup, name);
    TMemoryWatch memory(server.Pid());
    const auto start = TClock::now();
    const int fd = ConnectFrom("127.0.0.1", server.Port(), 5000);
    std::size_t sent = 0;
    bool sendFailed = fd < 0;
    if (fd >= 0) {
        sendFailed = send(fd, head.data(), head.size(), MSG_NOSIGNAL) < 0;
        std::string block;
        // The block holds at least 256 KiB of whole pieces. For LongHeaderLines a piece is 5 +
        // 8185 + 2 = 8192 bytes, so 32 pieces make exactly 256 KiB.
        while (block.size() < 256 * 1024) {
            block += piece;
        }
        const std::size_t perBlock = block.size() / piece.size();
        for (std::size_t done = 0; done < count && !sendFailed; done += perBlock) {
            pollfd ready{fd, POLLIN, 0};
            // A zero-timeout poll stops streaming as soon as the server has answered or closed.
            if (poll(&ready, 1, 0) == 1) {
                break; // the server has answered or closed
            }
            // The last block may be partial: with 2000 pieces and 32 per block, the final send
            // carries 16.
            const std::size_t pieces = std::min(perBlock, count - done);
            // A blocking send, bounded by the 5 s send limit set in ConnectFrom. A short write
            // still counts toward `sent`; -1 marks the flood as failed.
            const ssize_t wrote = send(fd, block.data(), pieces * piece.size(), MSG_NOSIGNAL);
            sendFailed = wrote < 0;
            sent += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
            // The whole stream is capped at 60 s, whatever is left to send.
            if (MillisSince(start) > 60000) {
                break;
            }
        }
        if (!sendFailed) {
            // The tail goes out whenever no send failed, including after stopping early because
            // the server answered.
            send(fd, tail.data(), tail.size(), MSG_NOSIGNAL);
        }
    }
    const TReply reply = fd >= 0 ? ReadReply(fd, 15000, TClock::now()) : TReply{};
    if (fd >= 0) {
        close(fd);
    }
    const TReply after = Exchange("127.0.0.1", server.Port(), GetRequest(), 3000);
    // The planned size of the whole request, used for the report and to tell a cut-short
    // connection from a fully sent one.
    const std::size_t total = head.size() + piece.size() * count + tail.size();
    THostileOutcome outcome;
    // Either the expected refusal, or the connection cut short before the
    // whole request went out; never an answer to all of it.
    const bool refused = reply.Status == expected || (reply.Status == 0 && sent < total && !reply.TimedOut);
    outcome.Passed = refused && memory.WithinBound() && after.Status == 200;
    outcome.Detail = Format("%.1f of %.1f MB sent before the server answered %d%s; %s; GET afterwards %d",
                            static_cast<double>(sent) / 1e6, static_cast<double>(total) / 1e6, reply.Status,
                            reply.Status == 0 ? (reply.TimedOut ? " (no answer in 15 s)" : " (closed)") : "",
                            memory.Report().c_str(), after.Status);
    return outcome;
}

THostileOutcome ChunkedBody(const THostileSetup& setup)
{
    // A chunk-size line of hex 10000 is 65536 bytes. 1024 × 16 chunks make 1 GiB, and 64 × 16 make
    // 64 MiB.
    const std::size_t chunks = (Full(setup) ? 1024 : 64) * 16; // of 64 KiB
    const std::string chunk = "10000\r\n" + std::string(65536, 'x') + "\r\n";
    return Flood(setup, "chunked",
                 "POST /morvask/submit.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
                 chunk, chunks, "0\r\n\r\n", 413);
}

THostileOutcome LongHeaderLines(const THostileSetup& setup)
{
    // Each line is 8192 bytes: 50,000 lines are about 410 MB, and 2,000 lines about 16 MB.
    return Flood(setup, "header-size", "GET /morvask/ HTTP/1.1\r\nHost: x\r\n", "X-a: " + std::string(8185, 'a') + "\r\n",
                 Full(setup) ? 50000 : 2000, "\r\n", 431);
}

THostileOutcome ManyHeaderLines(const THostileSetup& setup)
{
    // Each line is 8 bytes: 5.5 million lines are 44 MB, and 500,000 lines are 4 MB.
    return Flood(setup, "header-lines", "GET /morvask/ HTTP/1.1\r\nHost: x\r\n", "X-a: b\r\n",
                 Full(setup) ? 5500000 : 500000, "\r\n", 431);
}

THostileOutcome ContentLengths(const THostileSetup& setup)
{
    TServerRun server(setup, "content-length");
    const std::string body = ValidBody("Framed");
    // The body is the longer length; a server taking the first would store
    // a record out of a prefix, one taking the second another.
    const std::string request = "POST /morvask/submit.php HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                "Content-Length: " + std::to_string(body.size() + 5) + "\r\n\r\n" + body + "&n=xx";
    const TReply reply = Exchange("127.0.0.1", server.Port(), request, 3000);
    THostileOutcome outcome;
    // The request must be answered 400 with no row stored. A count of -1 from an unreadable
    // database also fails.
    outcome.Passed = reply.Status == 400 && CountRows(server.database) == 0;
    outcome.Detail = Format("two different Content-Length headers answered %d, %lld rows stored", reply.Status,
                            static_cast<long long>(CountRows(server.database)));
    return outcome;
}

// Sends `request` and reads until the server closes (or `timeoutMs` passes).
std::string ExchangeUntilClosed(int port, const std::string& request, int timeoutMs)
{
    // Unlike ReadReply, this ignores Content-Length and reads until the connection ends, so it
    // collects every answer the server writes on the connection.
    const auto start = TClock::now();
    const int fd = ConnectFrom("127.0.0.1", port, timeoutMs);
    std::string raw;
    if (fd < 0) {
        return raw;
    }
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[8192];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int left = timeoutMs - static_cast<int>(MillisSince(start));
        if (left <= 0 || poll(&ready, 1, left) <= 0) {
            break;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        raw.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return raw;
}

THostileOutcome HttpEdges(const THostileSetup& setup)
{
    TServerRun server(setup, "http-edges");
    const std::string body = ValidBody("Edge");
    // Each header passed in must end with \r\n; the added \r\n ends the header block, and the
    // caller appends any body.
    const auto post = [&](const std::string& target, const std::string& headers) {
        return "POST " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n" + headers + "\r\n";
    };
    const auto get = [](const std::string& target, const std::string& headers = {}) {
        return "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
    };
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    std::string arguments;
    // Builds "?a0=1&a1=1…&a999=1".
    for (int i = 0; i < 1000; ++i) {
        arguments += (i == 0 ? "?a" : "&a") + std::to_string(i) + "=1";
    }
    std::string trailers;
    for (int i = 0; i < 70; ++i) {
        trailers += "X-T" + std::to_string(i) + ": t\r\n";
    }
    char size[16];
    // The chunk size is written in hex as chunked coding requires: a 90-byte body gives "5a".
    std::snprintf(size, sizeof size, "%zx", body.size());
    // Ends at the last-chunk line "0\r\n". Each case appends any trailer lines and the final
    // "\r\n".
    const std::string chunked = std::string(size) + "\r\n" + body + "\r\n0\r\n";
    struct TCase {
        const char* Label;
        std::string Request;
        int Status;
    };
    const std::vector<TCase> cases = {
        {"a blank before the colon of Transfer-Encoding",
         post("/morvask/submit.php", length + "Transfer-Encoding : chunked\r\n") + body, 400},
        {"a tab before the colon", post("/morvask/submit.php", length + "Content-Type\t: text/plain\r\n") + body, 400},
        {"a NUL in the path", post(std::string("/morvask/submit.php\0x", 21), length) + body, 400},
        {"a control byte in the path", get("/morvask/\x01"), 400},
        {"a DEL in the path", get("/morvask/\x7F"), 400},
        {"a control byte in a header value", get("/morvask/", "X-a: b\x01" "c\r\n"), 400},
        {"a Content-Length with letters", post("/morvask/submit.php", "Content-Length: 12abc\r\n") + body, 400},
        {"a Content-Length with a sign", post("/morvask/submit.php", "Content-Length: +" +
                                              std::to_string(body.size()) + "\r\n") + body, 400},
        {"a header line without a colon", get("/morvask/", "X-a b\r\n"), 400},
        {"the gzip transfer coding", post("/morvask/submit.php", "Transfer-Encoding: gzip\r\n") + body, 501},
        {"gzip before chunked", post("/morvask/submit.php", "Transfer-Encoding: gzip, chunked\r\n") + chunked + "\r\n",
         501},
        {"a query of 20 KB", get("/morvask/?" + std::string(20000, 'q')), 431},
        {"1,000 query arguments", get("/morvask/" + arguments), 431},
        {"70 trailer lines", post("/morvask/submit.php", "Transfer-Encoding: chunked\r\n") + chunked + trailers + "\r\n",
         431},
        {"a header of 60 KB", get("/morvask/", "X-a: " + std::string(60000, 'a') + "\r\n"), 431},
        {"a NUL after a sound request on one connection",
         "GET /morvask/records.json HTTP/1.1\r\nHost: x\r\n\r\n" +
             post(std::string("/morvask/submit.php\0x", 21), length) + body, 400},
    };
    THostileOutcome outcome{true, ""};
    for (const TCase& c : cases) {
        TReply reply = Exchange("127.0.0.1", server.Port(), c.Request, 3000);
        std::string refusal = reply.Raw;
        // Only the last case starts this way, and its answers must be read past the first one.
        if (c.Request.starts_with("GET /morvask/records.json")) {
            // The request before the refused one is answered first.
            const auto start = TClock::now();
            // The request is sent again on a new connection and read to the end. This answer
            // replaces the one from the first exchange for this case.
            const std::string raw = ExchangeUntilClosed(server.Port(), c.Request, 3000);
            reply.Millis = MillisSince(start);
            // Searching from offset 1 finds the second status line. `refusal` stays empty unless
            // the first answer was 200 and a second one followed.
            const auto next = raw.find("HTTP/1.1 ", 1);
            refusal = raw.starts_with("HTTP/1.1 200 ") && next != std::string::npos ? raw.substr(next) : std::string();
            // The min keeps atoi inside the string when `refusal` is empty; the status is then 0.
            reply.Status = std::atoi(refusal.c_str() + std::min<std::size_t>(9, refusal.size()));
        }
        // Comparing 12 characters checks "HTTP/1.1 " plus the three-digit code. The answer must
        // also be well formed and arrive within 1 s.
        const bool held = refusal.compare(0, 12, "HTTP/1.1 " + std::to_string(c.Status)) == 0 && WellFormed(refusal) &&
                          reply.Millis < 1000;
        outcome.Passed = outcome.Passed && held;
        // Only cases that fail add to Detail, so a passing run reports just the totals.
        if (!held) {
            outcome.Detail += Format("%s: %d in %.0f ms%s; ", c.Label, reply.Status, reply.Millis,
                                     reply.Status != 0 && !WellFormed(refusal) ? " (malformed answer)" : "");
        }
    }
    const std::int64_t rows = CountRows(server.database);
    outcome.Passed = outcome.Passed && rows == 0;
    outcome.Detail += Format("%zu requests at the edges of HTTP, %lld records stored", cases.size(),
                             static_cast<long long>(rows));
    return outcome;
}

// Connections that each hold as much of an unfinished header as the server
// takes in, first within the header limit, then beyond it: at full size the
// server's whole connection ceiling (4,000) and a few more.
THostileOutcome CeilingMemory(const THostileSetup& setup)
{
    TServerRun server(setup, "ceiling-memory");
    // At 60 per address: 67 addresses make 4,020 connections at full size, and 5 make 300 for CI.
    const std::size_t addresses = Full(setup) ? 67 : 5;
    constexpr std::size_t perAddress = 60;
    THostileOutcome outcome{true, ""};
    for (const std::size_t bytes : {std::size_t{16000}, std::size_t{40000}}) {
        // A new watch per round, so the second round's resting size is read after the first crowd
        // has closed.
        TMemoryWatch memory(server.Pid());
        std::size_t open = 0;
        {
            TCrowd crowd(server.Port(), TCrowd::TKind::Heavy, addresses, perAddress, std::chrono::milliseconds(2000),
                         bytes);
            crowd.WaitConnected(std::chrono::seconds(20));
            // Holds the crowd for 2 s so the memory watch sees it at its largest.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            open = crowd.Open();
        }
        outcome.Passed = outcome.Passed && memory.WithinBound();
        outcome.Detail += Format("%zu connections with %zu bytes of header each (%zu open): %s; ",
                                 addresses * perAddress, bytes, open, memory.Report().c_str());
    }
    const TReply after = Exchange("127.0.0.1", server.Port(), GetRequest(), 3000);
    outcome.Passed = outcome.Passed && after.Status == 200;
    outcome.Detail += Format("GET afterwards %d", after.Status);
    return outcome;
}

THostileOutcome SecondServer(const THostileSetup& setup)
{
    TServerRun first(setup, "port-first");
    std::string failure;
    try {
        // A second server on the first one's port is expected to fail to start, and its
        // constructor to throw. If it does start, it is destroyed at the end of the try block.
        TServerProcess second(setup.Server, setup.Folder + "/port-second.sqlite", setup.Folder + "/port-second.log",
                              "/morvask/", first.Port());
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::ifstream logFile(setup.Folder + "/port-second.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    const TReply get = Exchange("127.0.0.1", first.Port(), GetRequest(), 3000);
    THostileOutcome outcome;
    // The second server must fail and say "port is taken" in its log, and the first must still
    // answer.
    outcome.Passed = !failure.empty() && log.find("port is taken") != std::string::npos && get.Status == 200;
    outcome.Detail = failure.empty() ? std::string("a second server started on the same port")
                                     : "the second server did not start: " + log.substr(0, log.find('\n'));
    return outcome;
}

THostileOutcome MovedDatabase(const THostileSetup& setup)
{
    const std::string folder = setup.Folder + "/moved";
    std::filesystem::create_directories(folder);
    TServerProcess server(setup.Server, folder + "/records.sqlite", setup.Folder + "/moved.log");
    const TReply before = Exchange("127.0.0.1", server.Port(), PostRequest(ValidBody("Before")), 3000);
    // The database's whole folder is removed while the server keeps running.
    std::filesystem::remove_all(folder);
    const TReply after = Exchange("127.0.0.1", server.Port(), PostRequest(ValidBody("After")), 3000);
    THostileOutcome outcome;
    // The second record must be refused with a real status, not a dropped connection or a 200.
    outcome.Passed = before.Status == 200 && after.Status != 200 && after.Status != 0;
    outcome.Detail = Format("a record before the folder was removed: %d; after: %d", before.Status, after.Status);
    return outcome;
}

THostileOutcome StopUnderLoad(const THostileSetup& setup)
{
    TServerRun server(setup, "stop");
    // Stored before any crowd connects, so its survival after the stop can be checked.
    const TReply stored = Exchange("127.0.0.1", server.Port(), PostRequest(ValidBody("Kept")), 3000);
    double millis = 0;
    bool exited = false;
    {
        // Ten slow members sending a byte every 500 ms, and 100 idle ones from two addresses.
        TCrowd slow(server.Port(), TCrowd::TKind::Slow, 1, 10, std::chrono::milliseconds(500));
        TCrowd idle(server.Port(), TCrowd::TKind::Idle, 2, 50);
        slow.WaitConnected(std::chrono::seconds(5));
        idle.WaitConnected(std::chrono::seconds(5));
        const pid_t pid = server.Pid();
        const auto start = TClock::now();
        // The signal is sent and the process reaped here, polling waitpid every 10 ms, so the time
        // until the exit can be measured to within 10 ms.
        kill(pid, SIGTERM);
        int status = 0;
        while (MillisSince(start) < 5000) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // About 5000 when the server did not exit in time.
        millis = MillisSince(start);
    }
    server.process.reset(); // kills it if it still runs
    // Counted read-only after the process is gone, so the row must have reached the database file.
    const std::int64_t kept = CountRows(server.database, "name = 'Kept'");
    THostileOutcome outcome;
    // The exit must come within 2 s, and the acknowledged record must be there exactly once.
    outcome.Passed = stored.Status == 200 && exited && millis < 2000 && kept == 1;
    outcome.Detail = Format("with 10 slow and 100 idle clients, SIGTERM ended the server %s %.0f ms; the record "
                            "acknowledged before is %s",
                            exited ? "after" : "not within", millis, kept == 1 ? "kept" : "lost");
    return outcome;
}

THostileOutcome RecordRules(const THostileSetup& setup)
{
    TServerRun server(setup, "rules");
    struct TCase {
        const char* Label;
        std::string Body;
    };
    const std::vector<TCase> cases = {
        {"stamp 00010101000000 with its code", ValidBody("Early", 3, 57, "00010101000000")},
        {"stamp 19991231235959 with its code", ValidBody("Early", 3, 57, "19991231235959")},
        {"a name of a no-break space", ValidBody("\xA0")},
        {"a name of a soft hyphen", ValidBody("\xAD")},
        {"a name of blanks, no-break spaces and soft hyphens", ValidBody(" \xA0\xAD \xA0")},
    };
    THostileOutcome outcome{true, ""};
    for (const TCase& c : cases) {
        const TReply reply = Exchange("127.0.0.1", server.Port(), PostRequest(c.Body), 3000);
        // Every case must be refused with 400, and afterwards no row may exist at all.
        outcome.Passed = outcome.Passed && reply.Status == 400;
        outcome.Detail += Format("%s: %d; ", c.Label, reply.Status);
    }
    outcome.Passed = outcome.Passed && CountRows(server.database) == 0;
    return outcome;
}

} // namespace

// One status line, one header block with one Content-Length, and a body of
// exactly that length: the answer a client can read without guessing.
bool WellFormed(const std::string& raw)
{
    const auto end = raw.find("\r\n\r\n");
    if (!raw.starts_with("HTTP/1.1 ") || end == std::string::npos) {
        return false;
    }
    // The head keeps the last header's \r\n, so every header line, the first included, is preceded
    // by \r\n and the search finds Content-Length wherever it appears.
    const std::string head = raw.substr(0, end + 2);
    const auto length = head.find("\r\nContent-Length: ");
    // Exactly one Content-Length, and no second status line within the head.
    if (length == std::string::npos || head.find("\r\nContent-Length: ", length + 1) != std::string::npos ||
        head.find("HTTP/1.1 ", 1) != std::string::npos) {
        return false;
    }
    // Adding 18 skips "\r\nContent-Length: ". A 120-byte answer whose blank line starts at 100 has
    // a 16-byte body, so its length must read 16.
    return raw.size() - end - 4 == std::strtoul(head.c_str() + length + 18, nullptr, 10);
}

TReply Exchange(const std::string& from, int port, const std::string& request, int timeoutMs)
{
    // The clock starts before the connect, so `timeoutMs` covers connecting and reading together.
    const auto start = TClock::now();
    const int fd = ConnectFrom(from, port, timeoutMs);
    if (fd < 0) {
        TReply reply;
        // A failed connect is reported as timed out with Status 0, which callers count as
        // unanswered.
        reply.TimedOut = true;
        reply.Millis = MillisSince(start);
        return reply;
    }
    // One send for the whole request; its result is not checked, and the send limit from
    // ConnectFrom bounds how long it can block.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    TReply reply = ReadReply(fd, timeoutMs, start);
    close(fd);
    return reply;
}

const std::vector<THostileCase>& HostileCases()
{
    // Built once, on the first call: each entry holds a name, a description and the scenario to
    // run.
    static const std::vector<THostileCase> cases = {
        {"slow", "slow connections from 20 (CI: 4) addresses, 50 each; page and record still quick", SlowCrowd},
        {"idle", "idle connections from 20 (CI: 4) addresses, 50 each; page and record still quick", IdleCrowd},
        {"waves", "growing waves of idle connections; the page stays quick", IdleWaves},
        {"flood", "more connections than the server's file limit allows", FileLimitFlood},
        {"request-time", "a request sent a byte a second is cut off within the request time", RequestTime},
        {"per-address", "connections beyond 64 from one address are refused", PerAddress},
        {"chunked", "a chunked body of 1 GiB (CI: 64 MiB)", ChunkedBody},
        {"header-size", "50,000 (CI: 2,000) header lines of 8 KB", LongHeaderLines},
        {"header-lines", "5.5 million (CI: 500,000) short header lines", ManyHeaderLines},
        {"content-length", "two different Content-Length headers", ContentLengths},
        {"http-edges", "malformed request lines, headers, lengths, codings, queries and trailers", HttpEdges},
        {"ceiling-memory", "4,020 (CI: 300) connections holding unfinished headers", CeilingMemory},
        {"port", "a second server on a taken port", SecondServer},
        {"moved", "the database's folder removed while serving", MovedDatabase},
        {"stop", "SIGTERM with slow and idle clients connected", StopUnderLoad},
        {"rules", "record times before 2000 and names of invisible characters", RecordRules},
    };
    return cases;
}

void RaiseFileLimit()
{
    // Raises this process's soft descriptor limit to the hard limit; failures of either call are
    // ignored.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}
