// The records server run as its own process on a free port, over each store
// (an SQLite file in a temporary folder, a PostgreSQL database of its own),
// exercised over HTTP.

#include "Hostile.h"
#include "LoadRun.h"
#include "ServerProcess.h"
#include "StoreUnderTest.h"
#include "recordcode/RecordCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one HTTP exchange returned. A Status of 0 with empty strings means no answer came, which is
// what Answer returns in that case.
struct TAnswer {
    int Status = 0;
    std::string Body;
    std::string ContentType;
};

// "yyyymmddhhnnss" of a local time.
std::string StampOf(std::chrono::local_seconds when)
{
    // Passes the age LocalNow() minus when. The age is negative for a time in the future, so the
    // same helper makes stamps both ahead of the clock and behind it.
    return RecentStamp(std::chrono::duration_cast<std::chrono::seconds>(LocalNow() - when));
}

// A record body whose code is right for its level, steps and stamp (by
// default a game won a minute ago).
std::string Valid(std::string_view nameLatin1, std::int32_t level, std::int32_t steps,
                  std::string_view stamp = RecentStamp(std::chrono::minutes(1)))
{
    // The code is computed from the same stamp, level and steps that go into the body. Changing
    // any one of them afterwards leaves a code that no longer fits the body.
    return RecordQuery(nameLatin1, level, steps, stamp, RecordCode(stamp, level, steps));
}

// Undoes the five escapes that the page uses, so that names read from the page can be compared
// with the names that were posted.
std::string HtmlUnescape(std::string text)
{
    // "&amp;" is undone last. In this order "&amp;lt;" ends as the literal "&lt;". If "&amp;" went
    // first it would become "&lt;" and then "<".
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
        // The search resumes after the inserted text, so one escape's pass never rescans what it
        // has just put in.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// Each test starts from an empty store of the parameter's kind with a server running on it. Rows
// reads the store directly, while Get and Post go through the server. A test can therefore check
// both what was answered and what was kept.
class RecordsSite : public ::testing::TestWithParam<TStoreKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Sets store for the parameter's kind inside the temporary folder. Database() reads store,
        // so this step must come before Start.
        MORVASK_STORE_FOR(GetParam(), folder, store);
        Start();
    }

    // The server as installed, with the limits per sender it has by default.
    void Start(const std::vector<std::string>& options = {})
    {
        // Each call builds a new process object and replaces any earlier one held in server. The
        // log goes to the test's own folder, so a test can read it afterwards.
        server = std::make_unique<TServerProcess>(MORVASK_RECORDS_SERVER, Database(), Log(), "/morvask/", 0,
                                                  std::vector<std::string>{}, options);
    }
    void Restart(const std::vector<std::string>& options = {})
    {
        // The old process gets SIGTERM before the new one is built on the same database. What the
        // new server shows therefore comes from what the old one stored.
        server->Signal(SIGTERM);
        Start(options);
    }

    std::string Database() const { return store->Address(); }
    std::string Log() const { return folder.filePath("server.log").toStdString(); }

    // On a transport failure this adds a failure and returns the empty answer instead of reading
    // the null result. The test goes on, and its status checks then fail as well.
    TAnswer Answer(const httplib::Result& result)
    {
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return {};
        }
        // The Content-Type is kept whole, charset included, since the tests compare it as a full
        // string.
        return {result->status, result->body, result->get_header_value("Content-Type")};
    }

    TAnswer Post(const std::string& body, const std::string& path = "/morvask/submit.php")
    {
        // Builds a new client for each request, always on the current server's port, so requests
        // after a Restart reach the new process.
        httplib::Client client("127.0.0.1", server->Port());
        return Answer(client.Post(path, body, "application/x-www-form-urlencoded"));
    }

    TAnswer Get(const std::string& path)
    {
        httplib::Client client("127.0.0.1", server->Port());
        return Answer(client.Get(path));
    }

    // Counts rows in the store itself rather than through the server, so a record that was
    // acknowledged but not kept shows up here.
    std::int64_t Rows() { return store->Count("SELECT count(*) FROM records"); }

    // The names of each puzzle's section on the page, in page order, unescaped.
    std::map<int, std::vector<std::string>> PageNames(const std::string& page)
    {
        std::map<int, std::vector<std::string>> names;
        // The lazy ".*?" ends each match at its own "</section>". DotMatchesEverythingOption lets
        // a section span several lines. Both patterns are static, so each is compiled once.
        static const QRegularExpression section(R"re(<section id="puzzle-(\d+)">(.*?)</section>)re",
                                                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(R"re(<td class="name">(.*?)</td>)re");
        for (auto s = section.globalMatch(QString::fromStdString(page)); s.hasNext();) {
            const auto match = s.next();
            // The entry is created before any name is found, so a section with no names still
            // gives an empty list. Tests rely on this to count ten sections and to see every
            // puzzle empty.
            auto& list = names[match.captured(1).toInt()];
            for (auto c = cell.globalMatch(match.captured(2)); c.hasNext();) {
                list.push_back(HtmlUnescape(c.next().captured(1).toStdString()));
            }
        }
        return names;
    }

    QJsonArray JsonPuzzles()
    {
        // Uses EXPECT rather than ASSERT, so a bad answer does not stop the test. An unparsable
        // body gives an empty document, and the array returned is then empty.
        const TAnswer json = Get("/morvask/records.json");
        EXPECT_EQ(json.Status, 200);
        EXPECT_EQ(json.ContentType, "application/json; charset=utf-8");
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(json.Body), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.Body;
        return document.object()["puzzles"].toArray();
    }

    // Puzzles are numbered from 1 and listed in order, so puzzle p sits at index p - 1.
    QJsonArray JsonRecords(int puzzle) { return JsonPuzzles().at(puzzle - 1).toObject()["records"].toArray(); }

    QTemporaryDir folder;
    std::unique_ptr<TStoreUnderTest> store;
    std::unique_ptr<TServerProcess> server;
};

TEST_P(RecordsSite, AcceptedRecordIsStoredAndRankedOnThePage)
{
    const std::string stamp = RecentStamp(std::chrono::hours(2));
    // For a stamp such as "20240315101530" this gives day "2024-03-15" and time "10:15". The page
    // shows minutes; the JSON date adds seconds, giving "2024-03-15T10:15:30".
    const std::string day = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
    const std::string time = stamp.substr(8, 2) + ":" + stamp.substr(10, 2);
    // Level 3 puts the record in puzzle 3's section and at index 2 of the JSON puzzles.
    const TAnswer answer = Post(Valid("Ann Lee", 3, 57, stamp));
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, "OK");
    EXPECT_EQ(Rows(), 1);

    const TAnswer page = Get("/morvask/");
    ASSERT_EQ(page.Status, 200);
    EXPECT_EQ(page.ContentType, "text/html; charset=utf-8");
    EXPECT_NE(page.Body.find("<meta name=\"viewport\""), std::string::npos);
    EXPECT_EQ(PageNames(page.Body)[3], std::vector<std::string>{"Ann Lee"});
    // All ten puzzles have a section, even those with no records.
    EXPECT_EQ(PageNames(page.Body).size(), 10u);
    EXPECT_NE(page.Body.find(day + " " + time), std::string::npos);

    const QJsonObject puzzle3 = JsonPuzzles().at(2).toObject();
    EXPECT_EQ(puzzle3["optimum"].toInt(), 32);
    const QJsonObject record = puzzle3["records"].toArray().at(0).toObject();
    EXPECT_EQ(record["name"].toString(), "Ann Lee");
    EXPECT_EQ(record["moves"].toInt(), 57);
    EXPECT_EQ(record["date"].toString().toStdString(), day + "T" + time + ":" + stamp.substr(12, 2));
    // 57 moves is above puzzle 3's optimum of 32, so the record is not optimal.
    EXPECT_FALSE(record["optimal"].toBool());
}

TEST_P(RecordsSite, RecordAtTheOptimumIsMarkedOptimal)
{
    // Level 1's optimum is 10 moves, as the refused case of 9 steps ("one below the optimum") also
    // shows. "Next" is one move above it.
    ASSERT_EQ(Post(Valid("Best", 1, 10)).Status, 200);
    ASSERT_EQ(Post(Valid("Next", 1, 11)).Status, 200);
    const auto records = JsonRecords(1);
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records.at(0).toObject()["optimal"].toBool());
    EXPECT_FALSE(records.at(1).toObject()["optimal"].toBool());
    const std::string page = Get("/morvask/").Body;
    const auto best = page.find("<td class=\"name\">Best</td>");
    const auto next = page.find("<td class=\"name\">Next</td>");
    ASSERT_NE(best, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    // The slice runs from Best's name cell to Next's, which covers Best's row, so "optimal" must
    // appear in it. This relies on Best ranking above Next.
    EXPECT_NE(page.substr(best, next - best).find(">optimal<"), std::string::npos);
    // Next's row runs from its name cell to the "</tr>" that closes it.
    EXPECT_EQ(page.substr(next, page.find("</tr>", next) - next).find(">optimal<"), std::string::npos);
}

TEST_P(RecordsSite, EveryBrokenRuleIsRefusedAndNothingStored)
{
    const std::string stamp = RecentStamp();
    // 26 hours ahead is beyond the allowance that lets the accepted case of 20 hours ahead
    // through.
    const std::string future = StampOf(LocalNow() + std::chrono::hours(26));
    // One minute past the 8-day limit. The accepted test uses one minute inside it.
    const std::string old = StampOf(LocalNow() - std::chrono::hours(8 * 24) - std::chrono::minutes(1));
    struct TCase {
        const char* Label;
        std::string Body;
        const char* Reason; // part of the refusal text
    };
    // Each body breaks one rule and otherwise carries a correct code, so the refusal text must
    // name that rule. \xA0 and \xAD are the Latin-1 no-break space and soft hyphen. Dropping them
    // leaves an empty name, or 31 characters in the case that wraps 31. "code not a number" swaps
    // the four characters "&m=0" for "&m=1e3". "version 1.1" replaces the body's last three
    // characters.
    const std::vector<TCase> cases = {
        {"empty body", "", "malformed"},
        {"name of blanks only", Valid("   ", 3, 57), "1 to 30"},
        {"name of 31 characters", Valid(std::string(31, 'x'), 3, 57), "1 to 30"},
        {"name of a no-break space", Valid("\xA0", 3, 57), "1 to 30"},
        {"name of a soft hyphen", Valid("\xAD", 3, 57), "1 to 30"},
        {"name of blanks, no-break spaces and soft hyphens", Valid(" \xA0\xAD\t\xA0", 3, 57), "1 to 30"},
        {"31 characters inside no-break spaces", Valid("\xA0" + std::string(31, 'x') + "\xA0", 3, 57), "1 to 30"},
        {"control character inside the name", Valid("Ann\x01Lee", 3, 57), "control"},
        {"level 0", Valid("Ann", 0, 57), "level"},
        {"level 11", Valid("Ann", 11, 57), "level"},
        {"level not a number", "n=Ann&l=x&s=57&t=" + stamp + "&m=0&v=1.0", "level"},
        {"steps one below the optimum", Valid("Ann", 1, 9), "fewer steps"},
        {"steps far below the optimum", Valid("Ann", 10, 1), "fewer steps"},
        {"negative steps", "n=Ann&l=3&s=-57&t=" + stamp + "&m=0&v=1.0", "whole number"},
        {"fractional steps", "n=Ann&l=3&s=57.5&t=" + stamp + "&m=0&v=1.0", "whole number"},
        {"29 February of a common year", Valid("Ann", 3, 57, "20230229120000"), "real date"},
        {"month 13", Valid("Ann", 3, 57, "20241301120000"), "real date"},
        {"hour 24", Valid("Ann", 3, 57, "20240315240000"), "real date"},
        {"minute 60", Valid("Ann", 3, 57, "20240315106000"), "real date"},
        {"13 digits", Valid("Ann", 3, 57, "2024031510150"), "real date"},
        {"letters in the stamp", Valid("Ann", 3, 57, "2024031510150x"), "real date"},
        {"more than a day ahead", Valid("Ann", 3, 57, future), "future"},
        {"the first day of year 1", Valid("Ann", 3, 57, "00010101000000"), "before the year 2000"},
        {"the last second before 2000", Valid("Ann", 3, 57, "19991231235959"), "before the year 2000"},
        {"the first second of 2000", Valid("Ann", 3, 57, "20000101000000"), "8 days old"},
        {"a minute more than 8 days old", Valid("Ann", 3, 57, old), "8 days old"},
        {"code off by one", RecordQuery("Ann", 3, 57, stamp, RecordCode(stamp, 3, 57) + 1), "code"},
        {"code of other steps", RecordQuery("Ann", 3, 58, stamp, RecordCode(stamp, 3, 57)), "code"},
        {"code not a number", RecordQuery("Ann", 3, 57, stamp, 0).replace(
                                  RecordQuery("Ann", 3, 57, stamp, 0).find("&m=0"), 4, "&m=1e3"), "code"},
        {"version 1.1", Valid("Ann", 3, 57).replace(Valid("Ann", 3, 57).size() - 3, 3, "1.1"), "version"},
        {"missing code", "n=Ann&l=3&s=57&t=" + stamp + "&v=1.0", "m missing"},
        {"level given twice", Valid("Ann", 3, 57) + "&l=3", "twice"},
        {"unknown field", Valid("Ann", 3, 57) + "&x=1", "malformed"},
        {"broken escape in the name", "n=A%G1&l=3&s=57&t=" + stamp + "&m=" +
                                          std::to_string(RecordCode(stamp, 3, 57)) + "&v=1.0", "escape"},
        {"escape cut short", "n=A%4&l=3&s=57&t=" + stamp + "&m=" + std::to_string(RecordCode(stamp, 3, 57)) +
                                 "&v=1.0", "escape"},
    };
    // Each case is posted on its own, so one refusal cannot hide another. The label names the case
    // that failed.
    for (const auto& c : cases) {
        const TAnswer answer = Post(c.Body);
        EXPECT_EQ(answer.Status, 400) << c.Label;
        EXPECT_EQ(answer.ContentType, "text/plain; charset=utf-8") << c.Label;
        EXPECT_NE(answer.Body.find(c.Reason), std::string::npos) << c.Label << ": " << answer.Body;
    }
    // No refused body may leave a row in the store or a name in any puzzle's section.
    EXPECT_EQ(Rows(), 0);
    const auto names = PageNames(Get("/morvask/").Body);
    for (const auto& [puzzle, list] : names) {
        EXPECT_TRUE(list.empty()) << "puzzle " << puzzle;
    }
}

TEST_P(RecordsSite, RecordsAtTheEdgesOfTheRulesAreAccepted)
{
    struct TCase {
        const char* Label;
        std::string Body;
        int Puzzle;
        QString StoredName;
    };
    // Each case lies just inside a rule that the refusal test crosses just outside: 30 characters
    // against 31, the optimum against one below, 8 days less a minute against 8 days and a minute,
    // 20 hours ahead against 26. StoredName is the expected name after trimming, after folding
    // blanks into one, and after converting from Latin-1 to UTF-8.
    const std::vector<TCase> cases = {
        {"name of 30 characters", Valid(std::string(30, 'y'), 2, 40), 2, QString(30, 'y')},
        {"blanks around the name are dropped", Valid("  Bo  ", 2, 41), 2, "Bo"},
        {"Latin-1 name stored as UTF-8", Valid("J\xF6rg \xC5se", 2, 42), 2, QString::fromUtf8("J\xC3\xB6rg \xC3\x85se")},
        {"'&', '=', '+' and '%' in the name", Valid("a&b=c+d%e", 2, 43), 2, "a&b=c+d%e"},
        {"steps equal to the optimum", Valid("Opt", 4, 38), 4, "Opt"},
        {"no-break spaces and soft hyphens around the name are dropped", Valid("\xA0\xAD" "Cy\xA0 ", 2, 44), 2,
         "Cy"},
        {"a run of blanks inside the name is one blank", Valid("Di   Ek", 2, 45), 2, "Di Ek"},
        {"a no-break space inside the name is a blank", Valid("Fa\xA0 Go", 2, 46), 2, "Fa Go"},
        {"a minute less than 8 days old", Valid("Late", 5, 61, StampOf(LocalNow() - std::chrono::hours(8 * 24) +
                                                                            std::chrono::minutes(1))),
         5, "Late"},
        {"a few hours ahead (another time zone)", Valid("East", 6, 70, StampOf(LocalNow() + std::chrono::hours(20))),
         6, "East"},
    };
    for (const auto& c : cases) {
        const TAnswer answer = Post(c.Body);
        EXPECT_EQ(answer.Status, 200) << c.Label << ": " << answer.Body;
        bool found = false;
        // The record is found by name within its level's puzzle, so its rank does not matter.
        for (const auto& record : JsonRecords(c.Puzzle)) {
            found = found || record.toObject()["name"].toString() == c.StoredName;
        }
        EXPECT_TRUE(found) << c.Label;
    }
    // No two cases share name, level and steps, and each one must add exactly one row.
    EXPECT_EQ(Rows(), static_cast<std::int64_t>(cases.size()));
}

TEST_P(RecordsSite, SameRecordTwiceIsStoredOnce)
{
    // Posting the same body twice repeats its name, level, steps, stamp and code.
    const std::string body = Valid("Twice", 7, 80);
    EXPECT_EQ(Post(body).Status, 200);
    // The repeat is still acknowledged with 200, yet it adds no row.
    EXPECT_EQ(Post(body).Status, 200);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(JsonRecords(7).size(), 1);
    // The same moves at another time, or by another player, are records of their own.
    EXPECT_EQ(Post(Valid("Twice", 7, 80, RecentStamp(std::chrono::seconds(5)))).Status, 200);
    // Uses the default stamp of one minute ago, so it matches the first body in everything but the
    // name.
    EXPECT_EQ(Post(Valid("Other", 7, 80)).Status, 200);
    EXPECT_EQ(Rows(), 3);
}

TEST_P(RecordsSite, MarkupInANameIsShownLiterally)
{
    const std::string name = "<script>\"a'&b</script>";
    ASSERT_EQ(Post(Valid(name, 8, 90)).Status, 200);
    const TAnswer page = Get("/morvask/");
    EXPECT_EQ(page.Body.find("<script>"), std::string::npos);
    EXPECT_NE(page.Body.find("&lt;script&gt;&quot;a&#39;&amp;b&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(PageNames(page.Body)[8], std::vector<std::string>{name});
    EXPECT_EQ(JsonRecords(8).at(0).toObject()["name"].toString().toStdString(), name);
}

TEST_P(RecordsSite, PageAndJsonShowTheSameBestTenInOrder)
{
    // Puzzle 9 (optimum 73): twelve records; fewer moves rank first, then the
    // one the site received first, whatever time its sender put on it.
    using std::chrono::hours;
    // m80-first and m80-second tie at 80 moves. m80-first is posted first with a stamp 1 hour old;
    // m80-second is posted later with a stamp 50 hours old. m80-first must still rank higher, so
    // ties go by arrival order, not by stamp. Of the twelve records, m95 and m96 rank 11th and
    // 12th and drop off.
    const std::vector<std::tuple<std::string, int, hours>> posted = {
        {"m80-first", 80, hours(1)}, {"m75", 75, hours(3)},  {"m80-second", 80, hours(50)}, {"m90", 90, hours(3)},
        {"m73", 73, hours(2)},       {"m91", 91, hours(3)},  {"m92", 92, hours(3)},         {"m93", 93, hours(3)},
        {"m94", 94, hours(3)},       {"m95", 95, hours(3)},  {"m96", 96, hours(3)},         {"m74", 74, hours(4)},
    };
    for (const auto& [name, steps, ago] : posted) {
        ASSERT_EQ(Post(Valid(name, 9, steps, RecentStamp(ago))).Status, 200) << name;
    }
    // A record on puzzle 2 only, so eight of the puzzles are compared while empty.
    ASSERT_EQ(Post(Valid("solo", 2, 31)).Status, 200);

    const std::vector<std::string> expected = {"m73", "m74", "m75", "m80-first", "m80-second",
                                               "m90", "m91", "m92", "m93",       "m94"};
    const auto names = PageNames(Get("/morvask/").Body);
    // at() throws if puzzle 9 has no section, which fails the test.
    EXPECT_EQ(names.at(9), expected);

    const QJsonArray puzzles = JsonPuzzles();
    ASSERT_EQ(puzzles.size(), 10);
    // Every puzzle, empty ones included, must list the same names in the same order in the JSON as
    // on the page.
    for (int p = 1; p <= 10; ++p) {
        const QJsonObject puzzle = puzzles.at(p - 1).toObject();
        EXPECT_EQ(puzzle["puzzle"].toInt(), p);
        std::vector<std::string> jsonNames;
        for (const auto& record : puzzle["records"].toArray()) {
            jsonNames.push_back(record.toObject()["name"].toString().toStdString());
        }
        EXPECT_EQ(jsonNames, names.at(p)) << "puzzle " << p;
    }
}

TEST_P(RecordsSite, RestartedServerShowsTheSameRanking)
{
    for (int i = 0; i < 12; ++i) {
        // Levels cycle through 1, 2 and 3, and steps run from 40 to 51, so each of three puzzles
        // gets four records.
        ASSERT_EQ(Post(Valid("p" + std::to_string(i), 1 + i % 3, 40 + i)).Status, 200);
    }
    const std::string page = Get("/morvask/").Body;
    const std::string json = Get("/morvask/records.json").Body;
    Restart();
    // Byte-for-byte equality after a restart requires both answers to be built from what was
    // stored, with nothing that differs from one server run to the next.
    EXPECT_EQ(Get("/morvask/").Body, page);
    EXPECT_EQ(Get("/morvask/records.json").Body, json);
    EXPECT_EQ(Rows(), 12);
}

TEST_P(RecordsSite, BodyOverFourKibibytesIsRefusedAsTooLarge)
{
    const std::string valid = Valid("Big", 3, 57);
    // rest is everything from the first '&', which is every field after the name.
    const std::string rest = valid.substr(valid.find('&'));
    // The name is padded so the whole body is 4096 bytes: "n=" (2 bytes), then the padding, then
    // rest.
    const std::string padded = "n=" + std::string(4096 - 2 - rest.size(), 'x') + rest;
    ASSERT_EQ(padded.size(), 4096u);
    // All 4096 bytes are taken in, and the record is then refused with 400 for its long name, not
    // for its size.
    EXPECT_EQ(Post(padded).Status, 400) << "4096 bytes are read and checked";
    // One more byte, and it is refused by size alone.
    EXPECT_EQ(Post(padded + "x").Status, 413);
    EXPECT_EQ(Post(valid + std::string(8192, 'x')).Status, 413);
    EXPECT_EQ(Rows(), 0);
}

TEST_P(RecordsSite, RequestsAreHeldToTheLimitsOfHeaderAndBody)
{
    const std::string body = Valid("Framed", 3, 57);
    // get({}) is 62 bytes: a 24-byte request line, a 17-byte Host line, a 19-byte Connection line
    // and the closing CRLF.
    const auto get = [](const std::string& headers) {
        return "GET /morvask/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
    };
    const auto post = [](const std::string& headers, const std::string& content) {
        return "POST /morvask/submit.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n" + headers + "\r\n" + content;
    };
    // Host and Connection are already two lines, so lines(62) gives 64 header lines and lines(63)
    // gives 65.
    const auto lines = [](int count) {
        std::string headers;
        for (int i = 0; i < count; ++i) {
            headers += "X-" + std::to_string(i) + ": a\r\n";
        }
        return headers;
    };
    // The header counted as it is sent: the request line and every line
    // with its CRLF. Pads `get({})` with one line to exactly `size` bytes.
    const auto padded = [&](std::size_t size) {
        // bare is 60. The pad line adds 9 bytes of its own ("X-Pad: " and its CRLF), so
        // padded(16384) carries 16315 'p's.
        const std::size_t bare = get({}).size() - 2; // without the blank line ending the header
        return get("X-Pad: " + std::string(size - bare - 9, 'p') + "\r\n");
    };
    const auto arguments = [](int count) {
        std::string query;
        for (int i = 0; i < count; ++i) {
            // For a count of 3 this builds "?a0=1&a1=1&a2=1".
            query += (i == 0 ? "?a" : "&a") + std::to_string(i) + "=1";
        }
        return query;
    };
    // Builds one chunk with its size in hex, then the zero chunk and an empty trailer. For 4096
    // bytes the size line reads "1000".
    const auto chunked = [](const std::string& content) {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", content.size());
        return std::string(size) + "\r\n" + content + "\r\n0\r\n\r\n";
    };
    // The length of the "Framed" record, reused by the cases that repeat it or contradict it.
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct TCase {
        const char* Label;
        std::string Request;
        int Status;
    };
    // The query cases insert at 13, just after "GET /morvask/". The NUL case gives its string an
    // explicit length so the NUL and the bytes after it stay in. The trailer case inserts 65 lines
    // before the final CRLF, between the zero chunk and the blank line that ends the trailer.
    const std::vector<TCase> cases = {
        {"64 header lines", get(lines(62)), 200},
        {"65 header lines", get(lines(63)), 431},
        {"a header of 16 KiB", padded(16384), 200},
        {"a header of 16 KiB and a byte", padded(16385), 431},
        {"a header of 40 KiB", padded(40960), 431},
        {"a chunked record", post("Transfer-Encoding: chunked\r\n", chunked(Valid("Chunked", 3, 57))), 200},
        {"a chunked body of 4 KiB", post("Transfer-Encoding: chunked\r\n", chunked(std::string(4096, 'x'))), 400},
        {"a chunked body of 4 KiB and a byte", post("Transfer-Encoding: chunked\r\n", chunked(std::string(4097, 'x'))),
         413},
        {"the same Content-Length twice", post(length + length, body), 200},
        {"two different Content-Lengths", post(length + "Content-Length: 3\r\n", body), 400},
        {"a Content-Length with a chunked body", post(length + "Transfer-Encoding: chunked\r\n", chunked(body)), 400},
        {"a Content-Length beyond 64 bits", post("Content-Length: 99999999999999999999999\r\n", body), 413},
        {"a blank before the colon of Transfer-Encoding, a record smuggled in the body",
         post(length + "Transfer-Encoding : chunked\r\n", body), 400},
        {"a NUL cutting the path short", std::string("POST /morvask/submit.php\0.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                     "Connection: close\r\n", 57) + length + "\r\n" + body, 400},
        {"a Content-Length with letters", post("Content-Length: 1e2\r\n", body), 400},
        {"the gzip transfer coding", post("Transfer-Encoding: gzip\r\n", body), 501},
        {"a query past 16 KiB", get({}).insert(13, "?" + std::string(16384, 'q')), 431},
        {"1,000 query arguments", get({}).insert(13, arguments(1000)), 431},
        {"a chunked record with 65 trailer lines",
         post("Transfer-Encoding: chunked\r\n", chunked(Valid("Trailed", 3, 57)).insert(
                                                    chunked(Valid("Trailed", 3, 57)).size() - 2, lines(65))), 431},
    };
    for (const auto& c : cases) {
        // Sends each case as exactly the bytes built above. Beyond the status, the answer must be
        // well-formed and must arrive in under 1000 ms.
        const TReply reply = Exchange("127.0.0.1", server->Port(), c.Request, 3000);
        EXPECT_EQ(reply.Status, c.Status) << c.Label << ": " << reply.Raw.substr(0, 200);
        EXPECT_TRUE(WellFormed(reply.Raw)) << c.Label << ": " << reply.Raw.substr(0, 400);
        EXPECT_LT(reply.Millis, 1000) << c.Label;
    }
    // Of all the cases, only these two carry a record and expect 200.
    EXPECT_EQ(Rows(), 2) << "the chunked record and the one with a repeated length";
}

TEST_P(RecordsSite, EveryControlCharacterIsEscapedInTheLog)
{
    // A request target with C0, DEL and C1 (U+0085, next line, in UTF-8), a
    // byte that is no UTF-8, and a backslash: each shows as an escape.
    const std::string target = "/morvask/\x1b[31m\x7f\xc2\x85\xff\\x";
    // The page is fetched first, so the log holds one ordinary line to set beside the refusal.
    EXPECT_EQ(Get("/morvask/").Status, 200);
    const TReply reply = Exchange("127.0.0.1", server->Port(),
                                  "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 3000);
    EXPECT_EQ(reply.Status, 400);
    // The server is told to end before its log is read. The Start at the end leaves the fixture
    // with a running server again.
    server->Signal(SIGTERM);
    std::ifstream file(Log(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(R"( /morvask/\x1B[31m\x7F\u0085\xFF\\x 400 )"), std::string::npos) << log;
    // One line per request and nothing else: the page asked for, then the refusal.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(" 127.0.0.1 GET /morvask/ 200\n"), std::string::npos) << log;
    // Every byte must be a line end, or at least 0x20 and not DEL. A C1 character in UTF-8 form,
    // 0xC2 followed by 0x80 to 0x9F, is also flagged.
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto byte = static_cast<unsigned char>(log[i]);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int{byte} << " at " << i;
        if (byte == 0xC2 && i + 1 < log.size()) {
            const auto next = static_cast<unsigned char>(log[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "a C1 character at " << i;
        }
    }
    Start();
}

TEST_P(RecordsSite, AnIdleKeptAliveConnectionIsClosedAfterAFewSeconds)
{
    // Uses a raw socket so the connection outlives the answer. No Connection: close is sent, so
    // HTTP/1.1 keeps it alive.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string get = "GET /morvask/records.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(send(fd, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
    // Reads the answer, then waits for the close.
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // Waits up to 15 seconds each time. A server that never closes ends the loop here and
        // fails the 8-second bound below.
        if (poll(&ready, 1, 15000) != 1) {
            break;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // 0 means the server closed the connection; an error also ends the loop.
        if (got <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    // The time covers both reading the answer and the idle wait until the close.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 100);
    EXPECT_GE(seconds, 2.0) << "kept alive only a moment";
    EXPECT_LE(seconds, 8.0) << "an idle connection was held too long";
}

TEST_P(RecordsSite, NothingElseIsServed)
{
    // Paths close to the served ones: without the trailing slash, with an extra segment or slash,
    // and the submit path asked for with GET.
    for (const char* path : {"/", "/morvask", "/morvask/submit.php", "/morvask/index.html", "/morvask/records.sqlite",
                             "/morvask/records.json/x", "/other/", "/morvask//"}) {
        EXPECT_EQ(Get(path).Status, 404) << "GET " << path;
    }
    // A valid record posted anywhere but the exact submit path must get 404 and store nothing.
    for (const char* path : {"/morvask/", "/morvask/records.json", "/submit.php", "/morvask/submit.php/"}) {
        EXPECT_EQ(Post(Valid("Ann", 3, 57), path).Status, 404) << "POST " << path;
    }
    EXPECT_EQ(Rows(), 0);
}

TEST_P(RecordsSite, ConcurrentClientsAreAllAnsweredAndStoredOnce)
{
    // The load runs with the UnlimitedSenders() options instead of the default limits per sender
    // that Start otherwise keeps.
    Restart(UnlimitedSenders());
    const auto records = MakeLoadRecords(ComputeOptima(), 2000, "load");
    const TLoadReport report = RunLoad(server->Port(), "/morvask/", records, 20);
    std::size_t ok = 0;
    for (const auto& outcome : report.Outcomes) {
        ok += outcome.Status == 200 ? 1 : 0;
    }
    // Every record must be answered with 200, stored once, and none acknowledged yet missing.
    EXPECT_EQ(ok, records.size());
    const TStoredCheck check = CheckStored(Database(), records, report);
    EXPECT_EQ(check.Rows, records.size());
    EXPECT_EQ(check.Duplicates, 0u);
    EXPECT_EQ(check.AckedMissing, 0u);
}

TEST_P(RecordsSite, EveryAcknowledgedRecordSurvivesAKill)
{
    Restart(UnlimitedSenders());
    const auto records = MakeLoadRecords(ComputeOptima(), 2000, "crash");
    const pid_t pid = server->Pid();
    // pid is captured before the load starts. The callback gets the count of answered requests,
    // and at 700 the server is killed mid-load with no chance to finish its work.
    const TLoadReport report = RunLoad(server->Port(), "/morvask/", records, 20, [pid](std::size_t answered) {
        if (answered == 700) {
            kill(pid, SIGKILL);
        }
    });
    // This SIGKILL goes to a process already killed. A new server is then started on the same
    // store.
    server->Signal(SIGKILL);
    Start(UnlimitedSenders());

    std::size_t ok = 0;
    for (const auto& outcome : report.Outcomes) {
        ok += outcome.Status == 200 ? 1 : 0;
    }
    // At least the 700 answered before the kill, and fewer than all; if every record was answered,
    // the kill came too late to test anything.
    EXPECT_GE(ok, 700u);
    EXPECT_LT(ok, records.size()) << "the kill came after the load had ended";
    const TStoredCheck check = CheckStored(Database(), records, report);
    EXPECT_EQ(check.AckedMissing, 0u);
    // The present acknowledged records must number exactly ok, with none lost and none stored
    // twice.
    EXPECT_EQ(check.AckedPresent, ok);
    EXPECT_EQ(check.Duplicates, 0u);
    // The restarted server takes records again.
    EXPECT_EQ(Post(Valid("after", 1, 10)).Status, 200);
}

// Every test runs once per store kind, and StoreKindName names each instance.
INSTANTIATE_TEST_SUITE_P(Stores, RecordsSite, ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgresql),
                         StoreKindName);

} // namespace
