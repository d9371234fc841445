// Several records servers over one PostgreSQL database, as a public site runs
// them: what one takes shows on the others' pages at once, the limits per
// sender count every server's records, and neither a killed server nor a
// restarted database loses a record that was acknowledged.

#include "Hostile.h"
#include "LoadRun.h"
#include "ServerProcess.h"
#include "StoreUnderTest.h"
#include "recordcode/RecordCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Uses a stamp from RecentStamp(1min), with the record code computed from that stamp, level and
// steps.
std::string Body(const std::string& name, std::int32_t level, std::int32_t steps)
{
    const std::string stamp = RecentStamp(1min);
    return RecordQuery(name, level, steps, stamp, RecordCode(stamp, level, steps));
}

TReply Post(int port, const std::string& body, const std::string& from = "127.0.0.1")
{
    return Exchange(from, port,
                    "POST /morvask/submit.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body,
                    8000);
}

// Returns the text after the first blank line, or an empty string when there is none; the status
// must be 200.
std::string Get(int port, const std::string& path)
{
    const TReply reply =
        Exchange("127.0.0.1", port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 5000);
    EXPECT_EQ(reply.Status, 200) << path;
    const auto body = reply.Raw.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.Raw.substr(body + 4);
}

// `puzzle` counts from 1: puzzle 2 reads puzzles[1]. Names keep the order the page lists them in.
std::vector<std::string> RankedNames(int port, int puzzle)
{
    const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(Get(port, "/morvask/records.json")));
    std::vector<std::string> names;
    for (const auto& record : json.object()["puzzles"].toArray().at(puzzle - 1).toObject()["records"].toArray()) {
        names.push_back(record.toObject()["name"].toString().toStdString());
    }
    return names;
}

// Matches "\r\nName: " only before the blank line that ends the headers, so the same text in the
// body is ignored. The value starts after CRLF, name, colon and space: for "Retry-After" (11
// characters), at at + 15.
std::string Header(const std::string& raw, const std::string& name)
{
    const auto at = raw.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > raw.find("\r\n\r\n")) {
        return {};
    }
    const auto from = at + name.size() + 4;
    return raw.substr(from, raw.find("\r\n", from) - from);
}

// Counts the lines containing `text`; a missing file gives 0.
std::size_t LinesWith(const std::string& path, const std::string& text)
{
    std::ifstream log(path);
    std::size_t found = 0;
    for (std::string line; std::getline(log, line);) {
        found += line.find(text) != std::string::npos ? 1 : 0;
    }
    return found;
}

// Each test gets a PostgreSQL store of its own; every server it starts writes to the same
// servers.log.
class SharedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Skips or fails when no PostgreSQL server was given; otherwise creates `store`.
        MORVASK_STORE_FOR(TStoreKind::Postgresql, folder, store);
    }

    // Each call starts another server on the same database and log, passing `options` through.
    std::unique_ptr<TServerProcess> StartServer(const std::string& database, const std::vector<std::string>& options = {})
    {
        return std::make_unique<TServerProcess>(MORVASK_RECORDS_SERVER, database, Log(), "/morvask/", 0,
                                                std::vector<std::string>{}, options);
    }
    std::string Log() const { return folder.filePath("servers.log").toStdString(); }

    QTemporaryDir folder;
    std::unique_ptr<TStoreUnderTest> store;
};

TEST_F(SharedDatabase, ARecordTakenByOneServerShowsOnTheOthersPageWithinASecond)
{
    const auto first = StartServer(store->Address());
    const auto second = StartServer(store->Address());
    struct TCase {
        int To;   // the port posted to
        int Seen; // the port whose page must show it
        const char* Name;
        int Puzzle;
    };
    const std::vector<TCase> cases = {
        {first->Port(), second->Port(), "Ann", 2},
        {second->Port(), first->Port(), "Bob", 2},
        {first->Port(), second->Port(), "Cy", 9},
    };
    // Counts down from 119, so each new record has fewer moves than any earlier one and must rank
    // first.
    int moves = 120;
    for (const TCase& c : cases) {
        // The snapshot from the other server shows when the new record arrives.
        const std::vector<std::string> before = RankedNames(c.Seen, c.Puzzle);
        ASSERT_EQ(Post(c.To, Body(c.Name, c.Puzzle, --moves)).Status, 200) << c.Name;
        const auto posted = TClock::now();
        std::vector<std::string> seen;
        // Polls every 10 ms and stops at 3 s, so a slow case fails with a measured time instead of
        // hanging; the 1 s bound is checked below.
        while ((seen = RankedNames(c.Seen, c.Puzzle)) == before && TClock::now() - posted < 3s) {
            std::this_thread::sleep_for(10ms);
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - posted);
        ASSERT_FALSE(seen.empty()) << c.Name;
        EXPECT_EQ(seen.front(), c.Name) << "fewer moves rank first";
        EXPECT_LT(waited, 1s) << c.Name << " showed on the other server after " << waited.count() << " ms";
    }
    // Puzzle 2 received records through both servers, and both pages must list them the same.
    EXPECT_EQ(RankedNames(first->Port(), 2), RankedNames(second->Port(), 2));
}

TEST_F(SharedDatabase, TheLimitsPerSenderCountTheRecordsOfEveryServer)
{
    const auto first = StartServer(store->Address());
    const auto second = StartServer(store->Address());
    // Six records a minute under one name, from addresses of their own,
    // alternately to each server: the seventh is refused whichever takes it.
    std::vector<int> statuses;
    for (int i = 0; i < 7; ++i) {
        // Even i goes to the first server and odd i to the second, so the seventh post (i = 6)
        // reaches the first after three records through each.
        const int port = i % 2 == 0 ? first->Port() : second->Port();
        statuses.push_back(Post(port, Body("Busy", 5, 100 + i), "127.0.5." + std::to_string(i + 1)).Status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 429}));
    // The refused seventh record is not stored: exactly six rows.
    EXPECT_EQ(store->Count("SELECT count(*) FROM records"), 6);
}

TEST_F(SharedDatabase, NoAcknowledgedRecordIsLostWhenEitherServerIsKilledDuringALoad)
{
    // Each server is killed in turn over the same database; the second round adds to the first
    // round's rows.
    for (const std::size_t victim : {0u, 1u}) {
        SCOPED_TRACE("server " + std::to_string(victim + 1) + " killed");
        std::vector<std::unique_ptr<TServerProcess>> servers;
        servers.push_back(StartServer(store->Address(), UnlimitedSenders()));
        servers.push_back(StartServer(store->Address(), UnlimitedSenders()));
        const auto records = MakeLoadRecords(ComputeOptima(), 2000, "kill" + std::to_string(victim));
        const pid_t pid = servers[victim]->Pid();
        // The callback receives the count answered so far; at 700 the victim gets SIGKILL while
        // the load is still running.
        const TLoadReport report = RunLoad({servers[0]->Port(), servers[1]->Port()}, "/morvask/", records, 20,
                                           [pid](std::size_t answered) {
                                               if (answered == 700) {
                                                   kill(pid, SIGKILL);
                                               }
                                           });
        servers[victim]->Signal(SIGKILL);
        std::size_t ok = 0;
        for (const auto& outcome : report.Outcomes) {
            ok += outcome.Status == 200 ? 1 : 0;
            // Only 200 and 0 are allowed; 0 stands for requests cut off by the kill.
            EXPECT_TRUE(outcome.Status == 0 || outcome.Status == 200) << outcome.Status;
        }
        EXPECT_GT(ok, 1000u) << "the other server took the rest of the load";
        EXPECT_LT(ok, records.size()) << "the kill came after the load had ended";
        // Every acknowledged record must be in the database, the stored count must equal the 200s,
        // and none may appear twice.
        const TStoredCheck check = CheckStored(store->Address(), records, report);
        EXPECT_EQ(check.AckedMissing, 0u);
        EXPECT_EQ(check.AckedPresent, ok);
        EXPECT_EQ(check.Duplicates, 0u);
        // A replacement server on the same database must take a new record.
        servers[victim] = StartServer(store->Address(), UnlimitedSenders());
        EXPECT_EQ(Post(servers[victim]->Port(), Body("after" + std::to_string(victim), 1, 10)).Status, 200);
    }
}

// A database cluster of the test's own, stopped and started under a
// running server.
class RestartedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Skips or fails without a PostgreSQL installation, then starts a cluster owned by the
        // test.
        MORVASK_NEED_PG();
        cluster = std::make_unique<TPgCluster>();
        cluster->Start();
    }

    // Connects to the "postgres" database of the test's own cluster.
    std::string Address() const { return PgUri(cluster->Address(), "postgres"); }
    std::string Log() const { return folder.filePath("server.log").toStdString(); }

    QTemporaryDir folder;
    std::unique_ptr<TPgCluster> cluster;
};

TEST_F(RestartedDatabase, RecordsAreRefusedForNowAndThePageServedWhileTheDatabaseIsAway)
{
    // Each round's records have fewer moves than the last round's.
    int fewer = 0;
    // Stops the database once in each mode, with a new server per round.
    for (const char* mode : {"fast", "immediate"}) {
        SCOPED_TRACE(mode);
        TServerProcess server(MORVASK_RECORDS_SERVER, Address(), Log());
        const std::string tag = mode;
        ASSERT_EQ(Post(server.Port(), Body(tag + "-before", 4, 90 - fewer)).Status, 200);
        const std::string page = Get(server.Port(), "/morvask/");
        const std::size_t awayLines = LinesWith(Log(), "the database cannot be reached");

        cluster->Stop(mode);
        for (int i = 0; i < 3; ++i) {
            // Three posts from different addresses while the database is down.
            const TReply refused = Post(server.Port(), Body(tag + "-away", 4, 80 - fewer), "127.0.6." + std::to_string(i + 1));
            EXPECT_EQ(refused.Status, 503) << refused.Raw.substr(0, 300);
            EXPECT_FALSE(Header(refused.Raw, "Retry-After").empty()) << refused.Raw.substr(0, 300);
        }
        // The page read before the stop is served unchanged.
        EXPECT_EQ(Get(server.Port(), "/morvask/"), page) << "the last page is served meanwhile";
        EXPECT_EQ(LinesWith(Log(), "the database cannot be reached"), awayLines + 1) << "one line says why";

        cluster->Start();
        // The server connects again by itself.
        const auto until = TClock::now() + 15s;
        int status = 0;
        // Posts every 200 ms for up to 15 s until the server takes a record again.
        while ((status = Post(server.Port(), Body(tag + "-back", 4, 70 - fewer)).Status) != 200 && TClock::now() < until) {
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(status, 200);
        const auto names = RankedNames(server.Port(), 4);
        ASSERT_FALSE(names.empty());
        // The "-back" record has the fewest moves of the round, so it must rank first.
        EXPECT_EQ(names.front(), tag + "-back");
        EXPECT_EQ(std::count(names.begin(), names.end(), tag + "-away"), 0) << "a refused record is not kept";
        EXPECT_GE(LinesWith(Log(), "the database answers again"), 1u);
        ++fewer;
    }
}

TEST_F(RestartedDatabase, NoAcknowledgedRecordIsLostWhenTheDatabaseRestartsDuringALoad)
{
    TServerProcess server(MORVASK_RECORDS_SERVER, Address(), Log(), "/morvask/", 0, {}, UnlimitedSenders());
    const auto records = MakeLoadRecords(ComputeOptima(), 2000, "restart");
    std::thread restarting;
    // The stop and start run on their own thread, so the load keeps sending during the restart;
    // the thread is joined after RunLoad returns.
    const TLoadReport report = RunLoad(server.Port(), "/morvask/", records, 20, [&](std::size_t answered) {
        if (answered == 700) {
            restarting = std::thread([&] {
                cluster->Stop("immediate");
                cluster->Start();
            });
        }
    });
    // Joinable only if the callback reached 700 answers and started the thread.
    if (restarting.joinable()) {
        restarting.join();
    }
    std::size_t ok = 0;
    std::size_t refused = 0;
    for (const auto& outcome : report.Outcomes) {
        ok += outcome.Status == 200 ? 1 : 0;
        refused += outcome.Status == 503 ? 1 : 0;
    }
    // Each record must end as either kept (200) or refused (503).
    EXPECT_EQ(ok + refused, records.size()) << "every record is answered, kept or refused for now";
    // At least 700 records must have been kept.
    EXPECT_GE(ok, 700u);
    EXPECT_GT(refused, 0u) << "the restart came after the load had ended";
    const TStoredCheck check = CheckStored(Address(), records, report);
    EXPECT_EQ(check.AckedMissing, 0u);
    EXPECT_EQ(check.AckedPresent, ok);
    EXPECT_EQ(check.Duplicates, 0u);
}

} // namespace
