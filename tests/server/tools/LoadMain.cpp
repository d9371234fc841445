// morvask-records-load: starts the records server on a fresh file (or
// several servers over one PostgreSQL database), posts records from many
// clients at once, and checks the records kept afterwards. With --crash a
// server is killed (SIGKILL) half-way and started again; with --restart-db
// the database is restarted half-way. Either way every record answered with
// 200 must still be there.

#include "LoadRun.h"
#include "PgConnection.h"
#include "RecordsServer.h"
#include "ServerProcess.h"
#include "recordcode/RecordCode.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The nearest-rank percentile of `millis`.
double Percentile(std::vector<double> millis, double p)
{
    // The vector is taken by value, so sorting here leaves the caller's timings in their order.
    std::sort(millis.begin(), millis.end());
    // Nearest rank: with 500 timings, p 99 gives ceil(495) = 495 and index 494, p 100 gives the
    // last (the maximum), and clamping to 1 makes p 0 the smallest.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(millis.size())));
    return millis.empty() ? 0 : millis[std::clamp<std::size_t>(rank, 1, millis.size()) - 1];
}

// Times 500 requests for the page, one after another, and records posted
// one at a time (each answered after the pages are renewed).
void TimeRanking(int port, const std::vector<TRecord>& records)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(30));
    // Any failed or non-200 request throws, which ends the ranking run through main's catch with
    // exit 1.
    const auto timed = [](const auto& request) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = request();
        if (!result || result->status != 200) {
            throw std::runtime_error("a request was not answered 200");
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    std::vector<double> page;
    for (int i = 0; i < 500; ++i) {
        page.push_back(timed([&] { return client.Get("/morvask/"); }));
    }
    std::vector<double> posted;
    // At most 200 records are posted, one after another on the same client, each timed to its
    // answer.
    for (std::size_t i = 0; i < std::min<std::size_t>(records.size(), 200); ++i) {
        posted.push_back(
            timed([&] { return client.Post("/morvask/submit.php", RecordQuery(records[i]), "application/x-www-form-urlencoded"); }));
    }
    std::printf("ranking page ms: p50 %.2f, p99 %.2f, max %.2f\n", Percentile(page, 50), Percentile(page, 99),
                Percentile(page, 100));
    std::printf("one record posted (stored, pages renewed) ms: p50 %.2f, p99 %.2f, max %.2f\n",
                Percentile(posted, 50), Percentile(posted, 99), Percentile(posted, 100));
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t clients = 20;
    std::size_t count = 10000;
    bool crash = false;
    std::size_t crashServer = 1;
    std::size_t servers = 1;
    std::string database;
    std::string restartDatabase;
    std::size_t ranking = 0;
    // Every record comes from this one address, so the limits per sender
    // are lifted unless asked for.
    std::vector<std::string> limits = UnlimitedSenders();
    std::string server = BuiltServerProgram();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // --query needs four values after it and exits at once with the body printed; options
        // before it are parsed but have no effect.
        if (argument == "--query" && i + 4 < argc) {
            // The body the game would send for these values (the name in
            // Latin-1), for scripts that post records by hand.
            const std::string stamp = argv[i + 4];
            // strtol reads a non-numeric level or step count as 0 without any error.
            const auto level = static_cast<std::int32_t>(std::strtol(argv[i + 2], nullptr, 10));
            const auto steps = static_cast<std::int32_t>(std::strtol(argv[i + 3], nullptr, 10));
            std::puts(RecordQuery(argv[i + 1], level, steps, stamp, RecordCode(stamp, level, steps)).c_str());
            return 0;
        }
        if (argument == "--crash") {
            crash = true;
        } else if (argument == "--crash-server" && i + 1 < argc) {
            crash = true;
            // A non-numeric or zero value parses as 0 and is rejected by the range check below.
            crashServer = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--servers" && i + 1 < argc) {
            servers = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--db" && i + 1 < argc) {
            database = argv[++i];
        } else if (argument == "--ranking" && i + 1 < argc) {
            ranking = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--restart-db" && i + 1 < argc) {
            restartDatabase = argv[++i];
        } else if (argument == "--sender-limits") {
            // Clearing the list leaves the server with its own limits per sender.
            limits.clear();
        } else if (argument == "--clients" && i + 1 < argc) {
            clients = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--records" && i + 1 < argc) {
            count = std::strtoul(argv[++i], nullptr, 10);
        } else if (argument == "--server" && i + 1 < argc) {
            server = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--clients N] [--records N] [--crash] [--crash-server N] [--sender-limits]\n"
                         "          [--server PROGRAM] [--db postgresql://... [--servers N] [--restart-db COMMAND]]\n"
                         "       %s --query NAME LEVEL STEPS STAMP\n"
                         "--db names an empty PostgreSQL database (emptied first); without it a fresh SQLite\n"
                         "file is used. --servers runs 1 to 3 servers over that database, the clients spread\n"
                         "over them. --crash-server N kills the N-th; --restart-db runs COMMAND (a shell\n"
                         "command restarting the database) half-way. --ranking N puts N records in the\n"
                         "store first and times the ranking page and the records posted over them.\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (clients == 0 || count == 0) {
        std::fputs("--clients and --records must be at least 1\n", stderr);
        return 2;
    }
    const bool postgres = IsPostgresAddress(database);
    // Only PostgreSQL addresses are accepted; a SQLite path is never taken from the command line.
    if (!database.empty() && !postgres) {
        std::fputs("--db must be a postgresql:// address\n", stderr);
        return 2;
    }
    // For example --servers 2 without --db, --crash-server 3 with two servers, or --restart-db
    // with SQLite all end here with 2.
    if (servers < 1 || servers > 3 || (servers > 1 && !postgres) || crashServer < 1 || crashServer > servers ||
        (!restartDatabase.empty() && !postgres)) {
        std::fputs("--servers (1 to 3) and --restart-db need --db postgresql://...; --crash-server N names one of them\n",
                   stderr);
        return 2;
    }

    char folderTemplate[] = "/tmp/morvask-load-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    if (database.empty()) {
        // Without --db the SQLite file lives in the new temporary folder, so every run starts on
        // an empty store.
        database = folder + "/records.sqlite";
    }
    // Every server started in this run writes to this one log.
    const std::string log = folder + "/server.log";

    try {
        if (postgres) {
            // Each run counts only its own records.
            TPgConnection(database).Exec("DROP TABLE IF EXISTS records, record_blocks, records_schema");
        }
        // The records are made before any server starts, so the same list drives both the posting
        // and the check afterwards.
        const auto records = MakeLoadRecords(ComputeOptima(), count, "load");
        // Each call starts another server over the same database and log with the same sender
        // limits, so a replacement matches the one it replaces.
        const auto start = [&] {
            return std::make_unique<TServerProcess>(server, database, log, "/morvask/", 0, std::vector<std::string>{},
                                                    limits);
        };
        if (ranking > 0) {
            // A server is started and sent SIGTERM only so that the tables exist before FillStore
            // writes to them directly.
            start()->Signal(SIGTERM); // makes the tables
            FillStore(database, ranking);
            const auto process = start();
            std::printf("%zu records in %s\n", ranking, postgres ? "PostgreSQL" : "SQLite");
            TimeRanking(process->Port(), records);
            // The ranking run removes its folder and exits 0 whenever it gets this far; it prints
            // timings but no PASS or FAIL.
            std::filesystem::remove_all(folder);
            return 0;
        }
        std::vector<std::unique_ptr<TServerProcess>> processes;
        std::vector<int> ports;
        for (std::size_t s = 0; s < servers; ++s) {
            processes.push_back(start());
            ports.push_back(processes.back()->Port());
        }
        // The pid is read before the load begins because the callback has to kill the process
        // while the clients are running.
        const pid_t pid = processes[crashServer - 1]->Pid();
        // For 10000 records the fault strikes when the 5000th answer is counted.
        const std::size_t killAt = count / 2;
        std::thread restarting;
        const auto report = RunLoad(ports, "/morvask/", records, clients, [&](std::size_t answered) {
            if (answered != killAt) {
                return;
            }
            if (crash) {
                kill(pid, SIGKILL);
            }
            if (!restartDatabase.empty()) {
                // The restart command runs on its own thread so the clients keep posting while the
                // database is away.
                restarting = std::thread([&] {
                    if (std::system(restartDatabase.c_str()) != 0) {
                        std::fputs("the command restarting the database failed\n", stderr);
                    }
                });
            }
        });
        // Joining first makes the restart command finish before the servers are stopped and the
        // stored records are read.
        if (restarting.joinable()) {
            restarting.join();
        }
        if (crash) {
            // Starting again recovers the write-ahead log the killed server left.
            processes[crashServer - 1]->Signal(SIGKILL);
            processes[crashServer - 1] = start();
        }
        for (auto& process : processes) {
            // All servers are stopped before CheckStored reads the database directly.
            process->Signal(SIGTERM);
        }

        std::size_t ok = 0;
        std::size_t unanswered = 0;
        std::size_t otherStatus = 0;
        std::map<std::string, std::size_t> errors;
        // Status 0 counts as no answer, and those outcomes' error messages are grouped with a
        // count for each.
        for (const auto& outcome : report.Outcomes) {
            if (!outcome.Error.empty()) {
                ++errors[outcome.Error];
            }
            ok += outcome.Status == 200 ? 1 : 0;
            unanswered += outcome.Status == 0 ? 1 : 0;
            otherStatus += (outcome.Status != 0 && outcome.Status != 200) ? 1 : 0;
        }
        const auto check = CheckStored(database, records, report);
        // The servers are let go only after the check, once their stored records have been read.
        processes.clear();

        std::printf("%zu records from %zu clients to %zu server%s over %s%s%s\n", count, clients, servers,
                    servers > 1 ? "s" : "", postgres ? "PostgreSQL" : "SQLite", crash ? ", a server killed half-way" : "",
                    restartDatabase.empty() ? "" : ", the database restarted half-way");
        std::printf("answered 200: %zu, other status: %zu, no answer: %zu\n", ok, otherStatus, unanswered);
        for (const auto& [error, times] : errors) {
            std::printf("  no answer, %s: %zu\n", error.c_str(), times);
        }
        // The rate counts only records answered with 200, so refusals and unanswered posts lower
        // it.
        std::printf("time %.2f s, %.0f records/s (answered 200)\n", report.Seconds,
                    static_cast<double>(ok) / report.Seconds);
        std::printf("answer time ms: p50 %.2f, p99 %.2f, max %.2f\n", PercentileMillis(report, 50),
                    PercentileMillis(report, 99), PercentileMillis(report, 100));
        // While the database restarts, records are refused with 503 ("send
        // again"); nothing else but 200 is a right answer.
        std::size_t refusedForNow = 0;
        for (const auto& outcome : report.Outcomes) {
            refusedForNow += outcome.Status == 503 ? 1 : 0;
        }
        if (refusedForNow > 0) {
            std::printf("refused with 503 while the database was away: %zu\n", refusedForNow);
        }
        std::printf("kept: %zu rows, %zu duplicates, %zu of %zu acknowledged present, %zu missing\n", check.Rows,
                    check.Duplicates, check.AckedPresent, ok, check.AckedMissing);

        const bool faults = crash || !restartDatabase.empty();
        // With a database restart every non-200 status must be a 503: 40 other statuses, all of
        // them 503, pass, while a 404 among them fails. Without a restart any other status fails,
        // 503 included.
        const bool otherWrong = otherStatus != (restartDatabase.empty() ? 0 : refusedForNow);
        bool good = check.Duplicates == 0 && check.AckedMissing == 0 && !otherWrong;
        // Without faults every record must be answered 200 and stored once: for 10000 records, ok
        // and Rows must both be 10000.
        if (!faults) {
            good = good && ok == count && check.Rows == count;
        } else {
            // Rows may exceed the acknowledged count by the records committed
            // just before the kill whose answers never left the server.
            good = good && check.Rows >= ok && check.Rows <= count;
        }
        if (good) {
            std::puts("PASS");
            // The folder is removed only on a pass; after a failure the database and server log
            // stay for inspection.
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
