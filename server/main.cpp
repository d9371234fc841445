// morvask-records: the records site of the game, an HTTP server over SQLite.
//
// It listens on --bind:--port, or on the listening socket a service manager
// hands over (LISTEN_PID and LISTEN_FDS in the environment, the socket at
// descriptor 3), which is then used as it is and the two options are ignored.

#include "ListenSocket.h"
#include "Moderation.h"
#include "RecordForm.h"
#include "RecordStore.h"
#include "RecordsServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (IsModerationCommand(arguments)) {
        return RunModeration(arguments, stdout, stderr);
    }
    std::string error;
    const auto site = TakeSiteOptions(arguments, error);
    if (!site) {
        std::fputs(error.c_str(), stderr);
        return 2;
    }
    const auto options = ParseServerOptions(arguments, error);
    if (!options) {
        // Help and the version were asked for: the answer is the output, not an error.
        const bool asked = error.starts_with("usage") || error.starts_with("morvask-records ");
        std::fputs(error.c_str(), asked ? stdout : stderr);
        return asked ? 0 : 2;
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
        if (!site->LogFile.empty()) {
            LogToRotatedFile(site->LogFile, site->LogBytes);
        }
        int listening = HandedOverSocket();
        const std::filesystem::path databasePath(options->Database);
        if (databasePath.has_parent_path()) {
            std::filesystem::create_directories(databasePath.parent_path());
        }
        TSqliteRecordStore store(options->Database, site->Limits);
        const TRecordRules rules(ComputeOptima());
        TRecordsServer server(options->Base, store, rules);
        if (listening < 0) {
            listening = OpenListenSocket(options->Bind, options->Port);
        }
        server.Start(listening);
        const TSocketAddress address = LocalAddress(listening);
        std::printf("morvask-records listening on http://%s:%d%s (records in %s)\n", address.Address.c_str(),
                    address.Port, options->Base.c_str(), options->Database.c_str());
        std::fflush(stdout);

        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Stopping finishes the records being written and closes every
        // connection; should anything still hang, the process ends anyway
        // soon after: whatever was acknowledged is on disk already.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
            std::fputs("morvask-records: stopping took too long; ending now\n", stderr);
            _exit(1);
        }).detach();
        server.Stop();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "morvask-records: %s\n", failure.what());
        return 1;
    }
    return 0;
}
