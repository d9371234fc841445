// morvask-records-load: starts the records server on a fresh file, posts
// records from many clients at once, and checks the file afterwards. With
// --crash the server is killed (SIGKILL) half-way and started again; every
// record it had answered with 200 must still be there.

#include "LoadRun.h"
#include "ServerProcess.h"
#include "recordcode/RecordCode.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::size_t clients = 20;
    std::size_t count = 10000;
    bool crash = false;
    // Every record comes from this one address, so the limits per sender
    // are lifted unless asked for.
    std::vector<std::string> limits = UnlimitedSenders();
    std::string server = BuiltServerProgram();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--query" && i + 4 < argc) {
            // The body the game would send for these values (the name in
            // Latin-1), for scripts that post records by hand.
            const std::string stamp = argv[i + 4];
            const auto level = static_cast<std::int32_t>(std::strtol(argv[i + 2], nullptr, 10));
            const auto steps = static_cast<std::int32_t>(std::strtol(argv[i + 3], nullptr, 10));
            std::puts(RecordQuery(argv[i + 1], level, steps, stamp, RecordCode(stamp, level, steps)).c_str());
            return 0;
        }
        if (argument == "--crash") {
            crash = true;
        } else if (argument == "--sender-limits") {
            limits.clear();
        } else if (argument == "--clients" && i + 1 < argc) {
            clients = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--records" && i + 1 < argc) {
            count = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--server" && i + 1 < argc) {
            server = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--clients N] [--records N] [--crash] [--sender-limits] [--server PROGRAM]\n"
                         "       %s --query NAME LEVEL STEPS STAMP\n", argv[0], argv[0]);
            return 2;
        }
    }
    if (clients == 0 || count == 0) {
        std::fputs("--clients and --records must be at least 1\n", stderr);
        return 2;
    }

    char folderTemplate[] = "/tmp/morvask-load-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string database = folder + "/records.sqlite";
    const std::string log = folder + "/server.log";

    try {
        const auto records = MakeLoadRecords(ComputeOptima(), count, "load");
        auto process = std::make_unique<TServerProcess>(server, database, log, "/morvask/", 0, std::vector<std::string>{}, limits);
        const pid_t pid = process->Pid();
        const std::size_t killAt = count / 2;
        const auto report = RunLoad(process->Port(), "/morvask/", records, clients, [&](std::size_t answered) {
            if (crash && answered == killAt) {
                kill(pid, SIGKILL);
            }
        });
        process->Signal(crash ? SIGKILL : SIGTERM);
        if (crash) {
            // Starting again recovers the write-ahead log the killed server left.
            process = std::make_unique<TServerProcess>(server, database, log, "/morvask/", 0, std::vector<std::string>{}, limits);
        }

        std::size_t ok = 0;
        std::size_t unanswered = 0;
        std::size_t otherStatus = 0;
        std::map<std::string, std::size_t> errors;
        for (const auto& outcome : report.Outcomes) {
            if (!outcome.Error.empty()) {
                ++errors[outcome.Error];
            }
            ok += outcome.Status == 200 ? 1 : 0;
            unanswered += outcome.Status == 0 ? 1 : 0;
            otherStatus += (outcome.Status != 0 && outcome.Status != 200) ? 1 : 0;
        }
        const auto check = CheckStored(database, records, report);
        process.reset();

        std::printf("%zu records from %zu clients%s\n", count, clients, crash ? ", server killed half-way" : "");
        std::printf("answered 200: %zu, other status: %zu, no answer: %zu\n", ok, otherStatus, unanswered);
        for (const auto& [error, times] : errors) {
            std::printf("  no answer, %s: %zu\n", error.c_str(), times);
        }
        std::printf("time %.2f s, %.0f records/s (answered 200)\n", report.Seconds,
                    static_cast<double>(ok) / report.Seconds);
        std::printf("answer time ms: p50 %.2f, p99 %.2f, max %.2f\n", PercentileMillis(report, 50),
                    PercentileMillis(report, 99), PercentileMillis(report, 100));
        std::printf("in the file: %zu rows, %zu duplicates, %zu of %zu acknowledged present, %zu missing\n", check.Rows,
                    check.Duplicates, check.AckedPresent, ok, check.AckedMissing);

        bool good = check.Duplicates == 0 && check.AckedMissing == 0 && otherStatus == 0;
        if (!crash) {
            good = good && ok == count && check.Rows == count;
        } else {
            // Rows may exceed the acknowledged count by the records committed
            // just before the kill whose answers never left the server.
            good = good && check.Rows >= ok && check.Rows <= count;
        }
        if (good) {
            std::puts("PASS");
            std::filesystem::remove_all(folder);
        } else {
            std::printf("FAIL (database and server log kept in %s)\n", folder.c_str());
        }
        return good ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
