// morvask-records: the records site of the game, an HTTP server over SQLite.

#include "RecordForm.h"
#include "RecordStore.h"
#include "RecordsServer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fputs(error.c_str(), stderr);
        return error.starts_with("usage") ? 0 : 2;
    }

    // Signals are taken by the main thread alone, which then stops the server
    // in an orderly way; every thread started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        const std::filesystem::path databasePath(options->Database);
        if (databasePath.has_parent_path()) {
            std::filesystem::create_directories(databasePath.parent_path());
        }
        TRecordStore store(options->Database);
        const TRecordRules rules(ComputeOptima());
        TRecordsServer server(options->Base, store, rules);
        const int port = server.Bind(options->Bind, options->Port);
        if (port < 0) {
            std::fprintf(stderr, "morvask-records: cannot listen on %s:%d\n", options->Bind.c_str(), options->Port);
            return 1;
        }
        std::printf("morvask-records listening on http://%s:%d%s (records in %s)\n", options->Bind.c_str(), port,
                    options->Base.c_str(), options->Database.c_str());
        std::fflush(stdout);

        bool served = true;
        std::atomic<bool> finished{false};
        std::thread listener([&] {
            served = server.Run();
            finished = true;
            // Wakes the main thread when serving ends by itself.
            kill(getpid(), SIGTERM);
        });
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // A stop that comes before the listener has started serving is lost,
        // so ask until it has ended.
        while (!finished) {
            server.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        listener.join();
        if (!served) {
            std::fputs("morvask-records: serving stopped unexpectedly\n", stderr);
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "morvask-records: %s\n", failure.what());
        return 1;
    }
    return 0;
}
