// morvask-records: the records site of the game, an HTTP server over an
// SQLite file, or over PostgreSQL for several servers sharing the records.
//
// It listens on --bind:--port, or on the listening socket a service manager
// hands over (LISTEN_PID and LISTEN_FDS in the environment, the socket at
// descriptor 3), which is then used as it is and the two options are ignored.

#include "ListenSocket.h"
#include "Moderation.h"
#include "RecordForm.h"
#include "RecordStore.h"
#include "RecordsServer.h"
#include "pg/PgSiteStore.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

void LogStoreFailure(const std::string& what)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::fprintf(stderr, "%s %s\n", stamp, what.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (IsModerationCommand(arguments)) {
        return RunModeration(arguments, stdout, stderr, [](const std::string& database) -> std::unique_ptr<TRecordStore> {
            if (!IsPostgresAddress(database) && !(database == DefaultDatabasePath() && PostgresEnvironment())) {
                return nullptr;
            }
            return std::make_unique<TPgSiteStore>(IsPostgresAddress(database) ? database : std::string(), TStoreLimits{},
                                                  1);
        });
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
        std::unique_ptr<TRecordStore> store;
        if (options->Postgres) {
            store = std::make_unique<TPgSiteStore>(options->Database, site->Limits, options->Connections,
                                                   &LogStoreFailure);
        } else {
            const std::filesystem::path databasePath(options->Database);
            if (databasePath.has_parent_path()) {
                std::filesystem::create_directories(databasePath.parent_path());
            }
            store = std::make_unique<TSqliteRecordStore>(options->Database, site->Limits);
        }
        const TRecordRules rules(ComputeOptima());
        TRecordsServer server(options->Base, *store, rules);
        if (listening < 0) {
            listening = OpenListenSocket(options->Bind, options->Port);
        }
        server.Start(listening);
        const TSocketAddress address = LocalAddress(listening);
        // A database address may hold a password: only where it is told.
        const std::string kept = !options->Postgres ? options->Database
                                 : options->Database.empty() ? std::string("PostgreSQL, from the PG* environment")
                                                             : std::string("PostgreSQL");
        std::printf("morvask-records listening on http://%s:%d%s (records in %s)\n", address.Address.c_str(),
                    address.Port, options->Base.c_str(), kept.c_str());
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
