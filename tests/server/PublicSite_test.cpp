// The records site facing the public: a ranking no sender can take by the
// time they claim, limits per address and per name, names that look alike,
// moderation on a running server, and no acknowledged record lost when the
// write-ahead log is taken away. Each case runs the server as its own
// process on a fresh store and posts from loopback addresses of its
// choosing; the rules are tried on each store, the file's own cases on the
// file.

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
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Drives the records server as a child process, through raw HTTP requests and through its
// moderation subcommands, and checks the answers, the ranking JSON and row counts read straight
// from the store. Body builds a form body whose record code is computed from its own fields,
// PostRequest wraps it in a POST, and HeaderValue and Lines read back a header or tab-separated
// command output. The PublicSite fixture owns a temporary folder, the store made in it and the
// server process. A case must call Start before Post, Ranking or ExpectRankingSoon, since these
// dereference server. Moderate runs the same executable with a subcommand and its --db, and
// posix_spawn hands it this process's environ.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The code comes from RecordCode over the same stamp, level and steps that are sent, so it agrees
// with the fields. The default stamp, RecentStamp(1min), is evaluated anew at each call.
std::string Body(std::string_view nameLatin1, std::int32_t level, std::int32_t steps,
                 const std::string& stamp = RecentStamp(1min))
{
    return RecordQuery(nameLatin1, level, steps, stamp, RecordCode(stamp, level, steps));
}

std::string PostRequest(const std::string& body)
{
    // Content-Length counts bytes, so a Latin-1 name counts one per character. Connection: close
    // asks the server to end the exchange after one answer.
    return "POST /morvask/submit.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The value of one header of a raw answer, empty when it has none.
std::string HeaderValue(const std::string& raw, const std::string& name)
{
    // The head ends at the first blank line. With none, find gives npos and substr keeps the whole
    // answer.
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
    // Starting at the first CRLF skips the status line, so only header lines are compared. Each
    // pass then moves past the CRLF it found.
    for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        // For the last header, find gives npos and the length wraps to a huge value, which substr
        // clamps to the rest of the head.
        const std::string line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
        // The name is matched without regard to case and must be followed directly by a colon. The
        // size check keeps line[name.size()] in range.
        if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
            line[name.size()] == ':') {
            // Blanks after the colon are skipped. A header holding only blanks yields empty, just
            // as a missing header does.
            const auto value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

// Status also stays -1 when the pipe or the spawn fails, or when the program ends by a signal, so
// callers comparing it with 0, 1 or 2 see these as failures.
struct TCommand {
    int Status = -1; // the exit status; -1 when it did not end in time
    std::string Out;
};

// Runs the program with `arguments`, its standard output kept, standard error
// appended to `log`; killed if it runs past ten seconds.
TCommand RunServerProgram(const std::vector<std::string>& arguments, const std::string& log)
{
    int output[2];
    // O_CLOEXEC keeps both pipe ends out of the child. Only the write end duplicated onto standard
    // output survives, so the read end sees end of file once the child exits.
    if (pipe2(output, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Standard error is opened in the child in append mode, so successive runs pile up in one log
    // that ModerationLog reads back.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> all = arguments;
    // The server path becomes argv[0] and is also the file that is spawned.
    all.insert(all.begin(), MORVASK_RECORDS_SERVER);
    std::vector<char*> argv;
    for (auto& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. A failure leaves Status at
    // -1.
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end now; otherwise read would never see end of
    // file after the child exits.
    close(output[1]);
    TCommand command;
    if (spawned != 0) {
        close(output[0]);
        return command;
    }
    // One deadline covers the whole run, so a slow trickle of output cannot stretch it past ten
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{output[0], POLLIN, 0};
        // On a timeout or a poll error the child is killed. The loop stops, but waitpid below
        // still reaps it, and because it died by a signal Status becomes -1.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        // Zero means the child closed standard output. A negative value ends the read as well.
        if (got <= 0) {
            break;
        }
        command.Out.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    // Waiting here reaps the child in every path, including after SIGKILL.
    waitpid(pid, &status, 0);
    command.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return command;
}

// Splits text at newlines and each line at tabs. A trailing newline adds no empty line, and empty
// fields between tabs are kept. Example: "a\tb\nc\n" gives {{"a","b"},{"c"}}, and "x\t\ty" gives
// {"x","","y"}.
std::vector<std::vector<std::string>> Lines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::vector<std::string> fields;
        const std::string line = text.substr(start, end - start);
        for (std::size_t field = 0; field <= line.size();) {
            const std::size_t tab = std::min(line.find('\t', field), line.size());
            fields.push_back(line.substr(field, tab - field));
            field = tab + 1;
        }
        lines.push_back(std::move(fields));
        start = end + 1;
    }
    return lines;
}

class PublicSite : public ::testing::Test {
protected:
    // Cases declared with TEST_F run on a SQLite store. The parameterised suite overrides SetUp to
    // take the store kind from its parameter.
    void SetUp() override { SetUpOn(TStoreKind::Sqlite); }
    void SetUpOn(TStoreKind kind)
    {
        // A fatal failure inside SetUp makes gtest skip the test body.
        ASSERT_TRUE(folder.isValid());
        MORVASK_STORE_FOR(kind, folder, store);
    }

    // The server as installed unless `options` say otherwise.
    void Start(const std::vector<std::string>& options = {})
    {
        // Each call replaces the process held in server. The database, the log and the /morvask/
        // prefix stay the same, so a second Start opens the records the first one left.
        server = std::make_unique<TServerProcess>(MORVASK_RECORDS_SERVER, Database(), Log(), "/morvask/", 0,
                                                  std::vector<std::string>{}, options);
    }

    std::string Path(const char* name) const { return folder.filePath(name).toStdString(); }
    std::string Database() const { return store->Address(); }
    std::string Log() const { return Path("server.log"); }

    // Cases pass distinct loopback addresses where the per-address limits must stay out of the
    // way.
    TReply Post(const std::string& body, const std::string& from = "127.0.0.1")
    {
        return Exchange(from, server->Port(), PostRequest(body), 5000);
    }

    // The names of one puzzle's ranking and their moves, from the JSON.
    std::vector<std::pair<std::string, int>> Ranking(int puzzle)
    {
        // EXPECT rather than ASSERT lets a bad status go on to parse and be reported alongside the
        // ranking comparison.
        const TReply reply = Exchange("127.0.0.1", server->Port(),
                                      "GET /morvask/records.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                                      5000);
        EXPECT_EQ(reply.Status, 200);
        const auto json = QJsonDocument::fromJson(QByteArray::fromStdString(reply.Raw.substr(reply.Raw.find("\r\n\r\n") + 4)));
        std::vector<std::pair<std::string, int>> ranking;
        // Puzzle n is element n - 1 of the puzzles array, and its records come in ranking order.
        for (const auto& record : json.object()["puzzles"].toArray().at(puzzle - 1).toObject()["records"].toArray()) {
            ranking.emplace_back(record.toObject()["name"].toString().toStdString(), record.toObject()["moves"].toInt());
        }
        return ranking;
    }

    std::vector<std::string> RankedNames(int puzzle)
    {
        std::vector<std::string> names;
        for (const auto& [name, moves] : Ranking(puzzle)) {
            names.push_back(name);
        }
        return names;
    }

    // Waits up to three seconds for the ranking to become `expected`.
    void ExpectRankingSoon(int puzzle, const std::vector<std::string>& expected, const char* after)
    {
        // A separate moderation process may change the records before the running server shows it,
        // so the ranking is polled every 100 ms. The final EXPECT reports the last ranking seen,
        // labelled with after.
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (RankedNames(puzzle) != expected && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(RankedNames(puzzle), expected) << after;
    }

    // One number read from the records directly.
    std::int64_t Count(const std::string& sql) { return store->Count(sql); }

    std::string ModerationLog() const
    {
        // A missing log reads as an empty string.
        std::ifstream log(Path("moderation.log"));
        return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    }

    TCommand Moderate(std::vector<std::string> arguments)
    {
        // Puts --db and the address right after the subcommand, so {"list", "--puzzle", "3"} runs
        // as list --db <address> --puzzle 3. arguments must hold at least the subcommand.
        arguments.insert(arguments.begin() + 1, {"--db", Database()});
        return RunServerProgram(arguments, Path("moderation.log"));
    }

    QTemporaryDir folder;
    std::unique_ptr<TStoreUnderTest> store;
    std::unique_ptr<TServerProcess> server;
};

class PublicSiteOnEachStore : public PublicSite, public ::testing::WithParamInterface<TStoreKind> {
protected:
    void SetUp() override { SetUpOn(GetParam()); }
};

// Stamps read as YYYYMMDDhhmmss. 2000 is a leap year because it is a multiple of 400, 2100 is not
// because it is a multiple of 100 only, and 2023 is not a multiple of four. So only the first two
// parse.
TEST(RecordStamp, LeapDaysAreRealDatesOnlyInLeapYears)
{
    using namespace std::chrono;
    const std::vector<std::pair<const char*, std::optional<local_seconds>>> cases = {
        {"20240229235959", local_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59}},
        {"20000229000000", local_days{year{2000} / 2 / 29}},
        {"20230229120000", std::nullopt},
        {"21000229120000", std::nullopt},
    };
    for (const auto& [stamp, expected] : cases) {
        EXPECT_EQ(ParseStamp(stamp), expected) << stamp;
    }
}

TEST_P(PublicSiteOnEachStore, NoStampTakesTheRankingFromARecordReceivedEarlier)
{
    Start();
    // Ten records at the fewest moves, each claiming a moment of 1 January 2000.
    for (int i = 0; i < 10; ++i) {
        // The stamps run from 20000101000000 to 20000101000009, each sent from its own address so
        // that no address limit can refuse them first. Every one must get 400.
        const std::string stamp = "2000010100000" + std::to_string(i);
        const TReply forged = Post(Body("Forger" + std::to_string(i), 3, 32, stamp), "127.0.0." + std::to_string(40 + i));
        EXPECT_EQ(forged.Status, 400) << stamp;
    }
    ASSERT_EQ(Post(Body("Genuine", 3, 32, RecentStamp(2min))).Status, 200);
    // Later records that claim an earlier win, each within what a real game sends.
    for (int i = 0; i < 5; ++i) {
        // Stamps a week plus up to four hours back are accepted. They must still rank behind
        // Genuine, which was received earlier, so at equal moves the ranking does not follow the
        // claimed time.
        const TReply earlier =
            Post(Body("Claimer" + std::to_string(i), 3, 32, RecentStamp(std::chrono::hours(24 * 7 + i))),
                 "127.0.0." + std::to_string(60 + i));
        EXPECT_EQ(earlier.Status, 200);
    }
    const auto names = RankedNames(3);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names.front(), "Genuine");
    // A refused forgery must leave no row, not merely stay out of the ranking.
    EXPECT_EQ(Count("SELECT count(*) FROM records WHERE name LIKE 'Forger%'"), 0);
}

TEST_P(PublicSiteOnEachStore, APlayerIsRankedOnceByTheirBest)
{
    Start();
    // Hog posts 50, 40, 45 and 60 from three addresses. Only 40 is ranked, between Bo's 39 and
    // Ann's 42, while all six rows stay stored.
    const std::vector<std::tuple<const char*, int, const char*>> posted = {
        {"Hog", 50, "127.0.0.2"}, {"Ann", 42, "127.0.0.3"}, {"Hog", 40, "127.0.0.4"},
        {"Hog", 45, "127.0.0.2"}, {"Bo", 39, "127.0.0.5"},  {"Hog", 60, "127.0.0.4"},
    };
    for (const auto& [name, moves, from] : posted) {
        ASSERT_EQ(Post(Body(name, 4, moves), from).Status, 200) << name << " " << moves;
    }
    const std::vector<std::pair<std::string, int>> expected = {{"Bo", 39}, {"Hog", 40}, {"Ann", 42}};
    EXPECT_EQ(Ranking(4), expected);
    EXPECT_EQ(Count("SELECT count(*) FROM records"), 6) << "every record is kept, ranked or not";
}

TEST_P(PublicSiteOnEachStore, AFloodFromOneAddressIsHeldToItsRateWhileOthersAreServed)
{
    Start();
    const std::string stamp = RecentStamp(1min);
    int stored = 0;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        // Levels cycle from 1 to 10 and names differ, so each of the forty bodies is a new record
        // from the same address.
        const TReply reply = Post(Body("Flood" + std::to_string(i), 1 + i % 10, 120, stamp), "127.0.0.7");
        if (reply.Status == 200) {
            ++stored;
            continue;
        }
        ++refused;
        EXPECT_EQ(reply.Status, 429) << i;
        const std::string wait = HeaderValue(reply.Raw, "Retry-After");
        EXPECT_FALSE(wait.empty()) << reply.Raw.substr(0, 300);
        if (!wait.empty()) {
            EXPECT_GE(std::stoi(wait), 1);
            EXPECT_LE(std::stoi(wait), 60);
        }
    }
    EXPECT_EQ(stored, 30);
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(Count("SELECT count(*) FROM records"), 30);
    // The neighbour's post comes after thirty stores and ten refusals from 127.0.0.7.
    EXPECT_EQ(Post(Body("Neighbour", 2, 80), "127.0.0.8").Status, 200) << "another address is not held back";
    // A record sent again is still acknowledged, and stored once.
    EXPECT_EQ(Post(Body("Flood0", 1, 120, stamp), "127.0.0.7").Status, 200);
    EXPECT_EQ(Count("SELECT count(*) FROM records WHERE name = 'Flood0'"), 1);

    // One name from many addresses: six a minute.
    std::vector<int> statuses;
    // Busy is sent from seven addresses with seven move counts. Only the seventh within the minute
    // is refused.
    for (int i = 0; i < 7; ++i) {
        statuses.push_back(Post(Body("Busy", 5, 100 + i), "127.0.1." + std::to_string(i + 1)).Status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 429}));
}

TEST_P(PublicSiteOnEachStore, ANameAndAnAddressHoldAtMostTheirCeilingOfRecords)
{
    // Given the 200s expected below, 0 turns the per-minute limits off, which leaves the row
    // ceilings of three per name and five per address.
    Start({"--address-per-minute", "0", "--name-per-minute", "0", "--name-rows", "3", "--address-rows", "5"});
    std::vector<int> statuses;
    for (int moves = 100; moves < 104; ++moves) {
        statuses.push_back(Post(Body("Keeper", 6, moves), "127.0.0.9").Status);
    }
    for (const char* name : {"Other1", "Other2", "Other3"}) {
        statuses.push_back(Post(Body(name, 6, 110), "127.0.0.9").Status);
    }
    // Keeper is stored at 100, 101 and 102, and refused at 103 once the name holds three rows.
    // Other1 and Other2 take the address to five rows, so Other3 is refused.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 403, 200, 200, 403}));
    EXPECT_EQ(Post(Body("Other3", 6, 110), "127.0.0.10").Status, 200) << "another address has room";
    // Three Keeper rows, Other1, Other2 and Other3 from the second address.
    EXPECT_EQ(Count("SELECT count(*) FROM records"), 6);
}

TEST_P(PublicSiteOnEachStore, NamesThatLookAlikeAreOneNameAndInvisibleOnesAreRefused)
{
    Start();
    struct TCase {
        const char* Label;
        const char* Latin1;
        int Status;
    };
    const std::vector<TCase> cases = {
        {"a soft hyphen inside", "Al\xAD" "ice", 400},
        {"a soft hyphen between blanks", "Al \xAD ice", 400},
        {"a C1 control inside", "Al\x85ice", 400},
        {"two blanks", "A  B", 200},
        {"a no-break space", "A\xA0" "B", 200},
        {"a blank and a no-break space", "A \xA0 B", 200},
        {"one blank", "A B", 200},
    };
    int moves = 100;
    for (const auto& c : cases) {
        // Moves run from 100 down to 94, and each post uses its own address. The four accepted
        // posts stay within a name's six a minute.
        const TReply reply = Post(Body(c.Latin1, 5, moves), "127.0.2." + std::to_string(moves));
        --moves;
        EXPECT_EQ(reply.Status, c.Status) << c.Label << ": " << reply.Raw.substr(0, 300);
    }
    // The four accepted spellings are stored as the single name "A B", ranked once by their best,
    // the last at 94.
    const std::vector<std::pair<std::string, int>> expected = {{"A B", 94}};
    EXPECT_EQ(Ranking(5), expected);
    EXPECT_EQ(Count("SELECT count(DISTINCT name) FROM records"), 1);
}

TEST_F(PublicSite, NoAcknowledgedRecordIsLostWhenTheLogIsTakenAway)
{
    struct TCase {
        const char* Label;
        bool Replace; // by an older copy of itself, else removed
    };
    for (const TCase& c : {TCase{"removed", false}, TCase{"replaced by an older copy", true}}) {
        SCOPED_TRACE(c.Label);
        // Each case starts with no database and no WAL files, so the second case cannot inherit
        // the first one's rows.
        std::filesystem::remove(Database());
        std::filesystem::remove(Database() + "-wal");
        std::filesystem::remove(Database() + "-wal.replaced");
        std::filesystem::remove(Database() + "-shm");
        Start();
        // SQLite keeps its write-ahead log next to the database with the -wal suffix.
        const std::string wal = Database() + "-wal";
        std::vector<std::pair<std::string, int>> answered;
        const auto send = [&](const std::string& tag, int count) {
            for (int i = 0; i < count; ++i) {
                const std::string name = tag + std::to_string(i);
                const std::string from = "127.0.3." + std::to_string(answered.size() + 1);
                answered.emplace_back(name, Post(Body(name, 1 + i % 10, 120), from).Status);
            }
        };
        send("before", 5);
        // The copy holds the log as it stood after the first five. Renaming it back later puts an
        // older log under the running server.
        std::filesystem::copy_file(wal, Path("older-wal"), std::filesystem::copy_options::overwrite_existing);
        send("between", 5);
        if (c.Replace) {
            std::filesystem::rename(Path("older-wal"), wal);
        } else {
            std::filesystem::remove(wal);
        }
        send("after", 20);
        // SIGKILL gives the server no chance to close the database, so the restart must work from
        // what is on disk.
        server->Signal(SIGKILL);
        Start();

        int acknowledged = 0;
        // Status 0 counts as no answer and fails. Other refusals are allowed, but every 200 must
        // come back as exactly one row.
        for (const auto& [name, status] : answered) {
            EXPECT_NE(status, 0) << name << " got no answer";
            if (status == 200) {
                ++acknowledged;
                EXPECT_EQ(Count("SELECT count(*) FROM records WHERE name = '" + name + "'"), 1)
                    << name << " was acknowledged and is lost";
            }
        }
        // The ten posts sent before the log was touched must all have been acknowledged, so the
        // case cannot pass by refusing everything.
        EXPECT_GE(acknowledged, 10) << "the records before the log was taken were acknowledged";
        const TReply check = Post(Body("restarted", 2, 90), "127.0.4.1");
        EXPECT_EQ(check.Status, 200);
        // The server stops before the next case removes its files.
        server->Signal(SIGTERM);
    }
}

TEST_P(PublicSiteOnEachStore, ModerationWorksOnTheRecordsWhileTheServerRuns)
{
    Start();
    ASSERT_EQ(Post(Body("Ann", 3, 40), "127.0.0.21").Status, 200);
    ASSERT_EQ(Post(Body("Bob", 3, 41), "127.0.0.22").Status, 200);
    ASSERT_EQ(Post(Body("Cy", 5, 100), "127.0.0.21").Status, 200);

    // Listing by puzzle, name and address: id, puzzle, moves, name, address, received, stamp.
    const auto names = [](const TCommand& command) {
        std::vector<std::string> found;
        for (const auto& fields : Lines(command.Out)) {
            // A line with other than seven fields shows as "malformed line", so a change in the
            // format fails the comparison visibly.
            found.push_back(fields.size() == 7 ? fields[3] + "@" + fields[4] : "malformed line");
        }
        return found;
    };
    EXPECT_EQ(names(Moderate({"list", "--puzzle", "3"})),
              (std::vector<std::string>{"Ann@127.0.0.21", "Bob@127.0.0.22"}));
    EXPECT_EQ(names(Moderate({"list", "--address", "127.0.0.21"})),
              (std::vector<std::string>{"Ann@127.0.0.21", "Cy@127.0.0.21"}));
    const TCommand bob = Moderate({"list", "--name", "Bob"});
    ASSERT_EQ(bob.Status, 0);
    ASSERT_EQ(names(bob), std::vector<std::string>{"Bob@127.0.0.22"});

    // The file is copied by the server; a database is copied with its own
    // tools, which the command names instead.
    const bool file = GetParam() == TStoreKind::Sqlite;
    const std::string backup = Path("backup.sqlite");
    if (file) {
        ASSERT_EQ(Moderate({"backup", backup}).Status, 0);
        EXPECT_EQ(TStoreUnderTest::CountInFile(backup, "SELECT count(*) FROM records"), 3);
        EXPECT_EQ(Moderate({"backup", backup}).Status, 1) << "a backup never overwrites a file";
    } else {
        EXPECT_EQ(Moderate({"backup", backup}).Status, 1);
        EXPECT_NE(ModerationLog().find("pg_dump"), std::string::npos) << ModerationLog();
        EXPECT_FALSE(std::filesystem::exists(backup));
    }

    // The first field of Bob's listing line is his id.
    const TCommand removed = Moderate({"remove", "--id", Lines(bob.Out).front().front()});
    EXPECT_EQ(removed.Status, 0);
    EXPECT_EQ(removed.Out, "1 records removed\n");
    ExpectRankingSoon(3, {"Ann"}, "after removing Bob");

    ASSERT_EQ(Moderate({"block", "--address", "127.0.0.21"}).Status, 0);
    ASSERT_EQ(Moderate({"block", "--name", "Mallory"}).Status, 0);
    // Blocks are listed as kind, tab, value, one per line.
    EXPECT_EQ(Moderate({"blocked"}).Out, "address\t127.0.0.21\nname\tMallory\n");
    EXPECT_EQ(Post(Body("Dee", 3, 42), "127.0.0.21").Status, 403);
    EXPECT_EQ(Post(Body("Mallory", 3, 42), "127.0.0.23").Status, 403);
    // A name block ignores case, so "mallory" is refused too.
    EXPECT_EQ(Post(Body("mallory", 3, 43), "127.0.0.23").Status, 403);
    EXPECT_EQ(Post(Body("Eve", 3, 44), "127.0.0.23").Status, 200);
    ASSERT_EQ(Moderate({"unblock", "--address", "127.0.0.21"}).Status, 0);
    // Unblocking an address that is not blocked exits with 1.
    EXPECT_EQ(Moderate({"unblock", "--address", "127.0.0.21"}).Status, 1) << "no longer blocked";
    EXPECT_EQ(Post(Body("Dee", 3, 45), "127.0.0.21").Status, 200);
    // Puzzle 3 now holds Ann 40, Eve 44 and Dee 45. Dee's refused post at 42 left no row.
    ExpectRankingSoon(3, {"Ann", "Eve", "Dee"}, "after the blocks");

    if (file) {
        // The backup, taken with Ann, Bob and Cy, replaces the live records while the server runs,
        // which drops Eve and Dee.
        ASSERT_EQ(Moderate({"restore", backup}).Status, 0);
        ExpectRankingSoon(3, {"Ann", "Bob"}, "after restoring the backup");
        EXPECT_EQ(Count("SELECT count(*) FROM records"), 3);
        EXPECT_EQ(Post(Body("Fay", 3, 39), "127.0.0.24").Status, 200) << "the server takes records after a restore";
        // Fay at 39 ranks first, ahead of the restored Ann and Bob.
        ExpectRankingSoon(3, {"Fay", "Ann", "Bob"}, "after a record following the restore");
    } else {
        EXPECT_EQ(Moderate({"restore", backup}).Status, 1);
        EXPECT_NE(ModerationLog().find("pg_restore"), std::string::npos) << ModerationLog();
        EXPECT_EQ(Post(Body("Fay", 3, 39), "127.0.0.24").Status, 200);
        // With the restore refused, Eve and Dee stay, and Fay ranks first.
        ExpectRankingSoon(3, {"Fay", "Ann", "Eve", "Dee"}, "after a record following the refused restore");
    }

    // Mistakes change nothing.
    const std::vector<std::vector<std::string>> mistakes = {
        {"remove"}, {"remove", "--puzzle", "11"}, {"block"}, {"block", "--name", "X", "--address", "Y"},
        {"restore"}, {"list", "extra"}, {"backup", "--name", "X", Path("other.sqlite")},
    };
    for (const auto& mistake : mistakes) {
        EXPECT_EQ(Moderate(mistake).Status, 2) << mistake.front() << " " << mistake.size();
    }
    EXPECT_EQ(Moderate({"restore", Log()}).Status, 1) << "the log is no records file";
    // Listing a database file that does not exist must fail without creating it.
    EXPECT_EQ(RunServerProgram({"list", "--db", Path("missing.sqlite")}, Path("moderation.log")).Status, 1);
    EXPECT_FALSE(std::filesystem::exists(Path("missing.sqlite")));
    // Restored: Ann, Bob, Cy and Fay; else Ann, Cy, Eve, Dee and Fay.
    EXPECT_EQ(Count("SELECT count(*) FROM records"), file ? 4 : 5);
}

TEST_F(PublicSite, AFileOfTheEarlierLayoutKeepsItsRecords)
{
    {
        // Builds by hand a SQLite file in WAL mode with the records table laid out without an
        // address column, then starts the server on it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Database().c_str(), &db), SQLITE_OK);
        const char* earlier =
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE records(id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
            " level INTEGER NOT NULL CHECK (level BETWEEN 1 AND 10), steps INTEGER NOT NULL, stamp TEXT NOT NULL,"
            " code INTEGER NOT NULL,"
            " received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
            " UNIQUE (name, level, steps, stamp));"
            "CREATE INDEX ranking ON records(level, steps, stamp, id);"
            "INSERT INTO records(name, level, steps, stamp, code, received) VALUES"
            " ('Old Ann', 7, 90, '20240315101500', 1, '2024-03-15T10:15:02Z'),"
            " ('Old Bo', 7, 88, '20240316101500', 2, '2024-03-16T10:15:02Z');";
        ASSERT_EQ(sqlite3_exec(db, earlier, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    Start();
    // Old Bo at 88 ranks ahead of Old Ann at 90.
    EXPECT_EQ(RankedNames(7), (std::vector<std::string>{"Old Bo", "Old Ann"}));
    ASSERT_EQ(Post(Body("New Cy", 7, 88), "127.0.0.31").Status, 200);
    // New Cy ties Old Bo at 88 but ranks after him, since both its stamp and its reception are
    // later.
    EXPECT_EQ(RankedNames(7), (std::vector<std::string>{"Old Bo", "New Cy", "Old Ann"}));
    const auto listed = Lines(Moderate({"list", "--puzzle", "7"}).Out);
    ASSERT_EQ(listed.size(), 3u);
    // Lines keeps the empty field between tabs, so index 4, the address, exists for the old rows.
    EXPECT_EQ(listed[0][4], "") << "no address was kept for the earlier records";
    EXPECT_EQ(listed[1][4], "127.0.0.31");
}

TEST_F(PublicSite, TheLogFileStartsAfreshPastItsSize)
{
    // --log-bytes 2000 sets the size past which site.log is moved to site.log.1 and restarted.
    Start({"--log", Path("site.log"), "--log-bytes", "2000"});
    for (int i = 0; i < 60; ++i) {
        Exchange("127.0.0.1", server->Port(), "GET /morvask/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 3000);
    }
    // The size is looked at each second.
    std::this_thread::sleep_for(2500ms);
    // The 404 for /morvask/last is sent after the size check has had time to run, so it must be
    // the last line of the fresh log.
    Exchange("127.0.0.1", server->Port(), "GET /morvask/last HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 3000);
    server->Signal(SIGTERM);
    std::ifstream older(Path("site.log.1"));
    std::ifstream newer(Path("site.log"));
    ASSERT_TRUE(older.is_open()) << "the full log was not moved aside";
    ASSERT_TRUE(newer.is_open());
    std::size_t olderLines = 0;
    for (std::string line; std::getline(older, line); ++olderLines) {
        // Every line in the moved file must be a whole record of a root request, so a rotation may
        // neither split a line nor move a later one there.
        EXPECT_NE(line.find(" GET /morvask/ 200"), std::string::npos) << "a line cut or out of place: " << line;
    }
    EXPECT_GE(olderLines, 1u);
    std::string last;
    for (std::string line; std::getline(newer, line);) {
        EXPECT_TRUE(line.find(" GET /morvask/ 200") != std::string::npos || line.find(" GET /morvask/last 404") != std::string::npos)
            << "a line cut: " << line;
        last = line;
    }
    EXPECT_NE(last.find("GET /morvask/last 404"), std::string::npos) << last;
    // After the rotation the fresh log holds fewer than 2000 bytes.
    EXPECT_LT(std::filesystem::file_size(Path("site.log")), 2000u);
}

// Each TEST_P case runs once on SQLite and once on PostgreSQL, with names given by StoreKindName.
INSTANTIATE_TEST_SUITE_P(Stores, PublicSiteOnEachStore,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgresql), StoreKindName);

} // namespace
