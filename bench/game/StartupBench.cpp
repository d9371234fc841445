// From launch to the window on the screen: the real game against a bare Qt
// Widgets window, started in turn on the same X display. The time runs from
// the start of the program to the MapNotify of its top-level window, read
// from the X server's event stream; the resident size is read half a second
// after the map, once the first frame has been drawn.
//
//   startup_bench [--runs N] GAME BARE_WINDOW
//
// A plain program rather than a Google Benchmark: each sample is a process
// of its own, and the two programs must alternate on one display.

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

struct TSample {
    double mapMs = 0;
    double residentMb = 0;
};

// VmRSS of a process, in megabytes.
double ResidentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// Waits for a top-level window to be mapped; false after the deadline.
bool WaitForMap(Display* display, TClock::time_point deadline)
{
    while (TClock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                return true;
            }
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        poll(&connection, 1, static_cast<int>(std::max<std::int64_t>(1, left.count())));
    }
    return false;
}

std::optional<TSample> Launch(Display* display, const char* program)
{
    // Events from an earlier run must not count for this one.
    XSync(display, True);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const TClock::time_point start = TClock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program, std::strerror(errno));
        return std::nullopt;
    }
    const bool mapped = WaitForMap(display, start + std::chrono::seconds(20));
    TSample sample;
    sample.mapMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    if (mapped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        sample.residentMb = ResidentMb(pid);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!mapped) {
        std::fprintf(stderr, "%s showed no window within 20 s\n", program);
        return std::nullopt;
    }
    return sample;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    std::vector<const char*> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            programs.push_back(argv[i]);
        }
    }
    if (programs.size() != 2) {
        std::fputs("usage: startup_bench [--runs N] GAME BARE_WINDOW\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("startup_bench: no X display (set DISPLAY, for example to an Xvfb)\n", stderr);
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<double> times[2];
    std::vector<double> sizes[2];
    // One unmeasured start of each first: the page cache, not the program,
    // would otherwise decide the first sample.
    for (const char* program : programs) {
        Launch(display, program);
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t which = 0; which < 2; ++which) {
            // Alternate which one goes first, so neither always follows the other.
            const std::size_t index = run % 2 == 0 ? which : 1 - which;
            const std::optional<TSample> sample = Launch(display, programs[index]);
            if (!sample) {
                return 1;
            }
            times[index].push_back(sample->mapMs);
            sizes[index].push_back(sample->residentMb);
        }
    }
    XCloseDisplay(display);

    const char* names[] = {"game", "bare window"};
    for (std::size_t i = 0; i < 2; ++i) {
        std::printf("%-12s launch to map: median %6.1f ms (min %6.1f, max %6.1f)   resident: median %5.1f MB\n", names[i],
                    Median(times[i]), *std::min_element(times[i].begin(), times[i].end()),
                    *std::max_element(times[i].begin(), times[i].end()), Median(sizes[i]));
    }
    std::printf("ratio game / bare window over %d alternating runs: time %.2fx, resident size %.2fx\n", runs,
                Median(times[0]) / Median(times[1]), Median(sizes[0]) / Median(sizes[1]));
    // On a busy machine the medians wander with the load; the fastest runs
    // are the ones least disturbed.
    std::printf("ratio of the fastest runs: time %.2fx\n",
                *std::min_element(times[0].begin(), times[0].end()) / *std::min_element(times[1].begin(), times[1].end()));
    return 0;
}
