/*
 * Builds the form bodies the game posts, makes batches of valid records, and drives a load against
 * one or more servers. RunLoad hands record indices out to client threads through an atomic
 * counter; each thread posts one record per fresh connection and writes the outcome into the
 * report slot of that index. PercentileMillis summarises the answered times of such a report.
 * FillStore fills the store under the servers in bulk before a run, and CheckStored afterwards
 * counts rows, duplicates and acknowledged records, for a SQLite file or a PostgreSQL address,
 * pairing Outcomes with records by index.
 */
#include "LoadRun.h"

#include "PgConnection.h"
#include "RecordsServer.h"
#include "recordcode/RecordCode.h"

#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <thread>

// Letters, digits and *-._ pass as they are, a space becomes '+', and every other byte becomes %XX
// in upper-case hex, so "a b&" gives "a+b%26" and the Latin-1 byte 0xE9 gives "%E9".
std::string FormEncode(std::string_view latin1)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : latin1) {
        // The unsigned copy keeps bytes above 127 from going negative when split into their two
        // hex digits.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::string RecordQuery(std::string_view nameLatin1, std::int32_t level, std::int32_t steps, std::string_view stamp,
                        std::int32_t code)
{
    // Only the name is encoded; the stamp and numbers are digits already, and every body ends with
    // v=1.0.
    return "n=" + FormEncode(nameLatin1) + "&l=" + std::to_string(level) + "&s=" + std::to_string(steps) + "&t=" +
           std::string(stamp) + "&m=" + std::to_string(code) + "&v=1.0";
}

std::string RecordQuery(const TRecord& record)
{
    return RecordQuery(record.Name, record.Level, record.Steps, record.Stamp, record.Code);
}

// Subtracts `ago` from LocalNow and splits the result at local midnight into a date and a time of
// day, so 90 seconds before 00:01:00 prints as 23:59:30 of the previous day.
std::string RecentStamp(std::chrono::seconds ago)
{
    using namespace std::chrono;
    const local_seconds when = LocalNow() - ago;
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{when - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::vector<TRecord> MakeLoadRecords(const TOptima& optima, std::size_t count, std::string_view tag)
{
    std::vector<TRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TRecord record;
        // The index in the name keeps every record distinct within one tag.
        record.Name = std::string(tag) + "-" + std::to_string(i);
        // Levels cycle 1 to 10, and steps add 0 to 36 to optima[i % 10], so no record goes below
        // it; record 12 is level 3 with optima[2] + 12 steps.
        record.Level = static_cast<std::int32_t>(i % 10) + 1;
        record.Steps = optima[i % 10] + static_cast<std::int32_t>(i % 37);
        // Games won over the last few days, as the site takes them.
        record.Stamp = RecentStamp(std::chrono::seconds(i * 37 % (5 * 24 * 3600)));
        // Computed from the final stamp, level and steps, so the code matches the fields sent.
        record.Code = RecordCode(record.Stamp, record.Level, record.Steps);
        records.push_back(std::move(record));
    }
    return records;
}

TLoadReport RunLoad(int port, const std::string& base, const std::vector<TRecord>& records, std::size_t clients,
                    const std::function<void(std::size_t)>& onAnswered)
{
    return RunLoad(std::vector<int>{port}, base, records, clients, onAnswered);
}

TLoadReport RunLoad(const std::vector<int>& ports, const std::string& base, const std::vector<TRecord>& records,
                    std::size_t clients, const std::function<void(std::size_t)>& onAnswered)
{
    // Without ports, the modulo that picks each thread's server would divide by zero.
    if (ports.empty()) {
        throw std::invalid_argument("no server to load");
    }
    TLoadReport report;
    // Sized up front so that each thread writes only the slots of the indices it drew, which never
    // overlap, and no lock is needed; with zero clients every outcome stays Status 0.
    report.Outcomes.resize(records.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> answered{0};
    const std::string path = base + "submit.php";
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Threads are spread over the servers in turn: with 3 ports and 4 clients, server 0
            // gets clients 0 and 3.
            std::size_t server = c % ports.size();
            const auto connect = [&] {
                auto client = std::make_unique<httplib::Client>("127.0.0.1", ports[server]);
                // No keep-alive, so every post opens its own connection.
                client->set_keep_alive(false);
                client->set_connection_timeout(std::chrono::seconds(5));
                client->set_read_timeout(std::chrono::seconds(30));
                return client;
            };
            auto client = connect();
            // Each fetch of `next` hands out one unclaimed index, so every record is posted once
            // across all threads; a thread stops once the counter passes the last record.
            for (std::size_t i = next++; i < records.size(); i = next++) {
                const std::string body = RecordQuery(records[i]);
                const auto sent = std::chrono::steady_clock::now();
                const auto result = client->Post(path, body, "application/x-www-form-urlencoded");
                // With several servers, a failed post moves this thread to the next server for its
                // later records. The failed record is not posted again and keeps Status 0 with the
                // httplib error text. With one server, the same client goes on.
                if (!result && ports.size() > 1) {
                    server = (server + 1) % ports.size();
                    client = connect();
                }
                // Taken after any reconnect, so a failed post's time also covers making the next
                // client.
                const auto done = std::chrono::steady_clock::now();
                auto& outcome = report.Outcomes[i];
                outcome.Status = result ? result->status : 0;
                outcome.Error = result ? std::string() : httplib::to_string(result.error());
                outcome.Millis = std::chrono::duration<double, std::milli>(done - sent).count();
                // Every answer counts, whatever its status. onAnswered runs on the worker threads,
                // possibly several at once, and each call gets a distinct running total.
                if (outcome.Status != 0) {
                    const std::size_t count = ++answered;
                    if (onAnswered) {
                        onAnswered(count);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Wall time from before the first thread starts until the last one has joined.
    report.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

double PercentileMillis(const TLoadReport& report, double p)
{
    std::vector<double> times;
    for (const auto& outcome : report.Outcomes) {
        if (outcome.Status != 0) {
            times.push_back(outcome.Millis);
        }
    }
    if (times.empty()) {
        // When no request was answered, the result is 0 rather than a time.
        return 0;
    }
    std::sort(times.begin(), times.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(times.size())));
    return times[std::clamp<std::size_t>(rank, 1, times.size()) - 1];
}

namespace {

TStoredCheck CheckStoredInPostgres(const std::string& database, const std::vector<TRecord>& records,
                                   const TLoadReport& report)
{
    TPgConnection connection(database);
    const TPgResult rows = connection.Exec("SELECT name, level, steps, stamp FROM records");
    // A multiset keeps repeated rows so they can be counted.
    std::multiset<std::tuple<std::string, long long, long long, std::string>> stored;
    for (int row = 0; row < rows.Rows(); ++row) {
        stored.emplace(rows.Text(row, 0), rows.Integer(row, 1), rows.Integer(row, 2), rows.Text(row, 3));
    }
    TStoredCheck check;
    check.Rows = stored.size();
    // upper_bound jumps to the next distinct row, so each group adds its size less one; a row
    // stored three times adds 2.
    for (auto at = stored.begin(); at != stored.end(); at = stored.upper_bound(*at)) {
        check.Duplicates += stored.count(*at) - 1;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Only records answered 200 are looked for; other statuses and unanswered ones count as
        // neither present nor missing.
        if (report.Outcomes[i].Status != 200) {
            continue;
        }
        const TRecord& record = records[i];
        // Present means exactly one stored copy, so an acknowledged record stored twice counts
        // toward AckedMissing.
        const bool present = stored.count({record.Name, record.Level, record.Steps, record.Stamp}) == 1;
        ++(present ? check.AckedPresent : check.AckedMissing);
    }
    return check;
}

} // namespace

void FillStore(const std::string& database, std::size_t count)
{
    const std::string last = std::to_string(count == 0 ? 0 : count - 1);
    if (IsPostgresAddress(database)) {
        // Both branches insert the same rows for i from 0 to last. They use 20,000 names, levels 1
        // to 10, steps 100 to 599, the 14-digit zero-padded index as stamp, code 0 and 250
        // addresses. For example, i = 20001 gives fill-1, level 2, 101 steps, stamp 00000000020001
        // and 10.0.1.1.
        TPgConnection(database, std::chrono::minutes(5)).Exec(
            "INSERT INTO records(name, level, steps, stamp, code, address)"
            " SELECT 'fill-' || (i % 20000), i % 10 + 1, 100 + i % 500, lpad(i::text, 14, '0'), 0,"
            " '10.0.' || (i % 250) || '.1' FROM generate_series(0, " + last + ") AS i");
        return;
    }
    sqlite3* db = nullptr;
    // The recursive CTE yields i from 0 to last, one row each, for the same insert as the
    // PostgreSQL branch.
    const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + last +
                             ") INSERT INTO records(name, level, steps, stamp, code, address)"
                             " SELECT 'fill-' || (i % 20000), i % 10 + 1, 100 + i % 500, printf('%014d', i), 0,"
                             " '10.0.' || (i % 250) || '.1' FROM n";
    char* error = nullptr;
    // && runs the insert only when the open succeeded.
    const bool filled = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // Taken before sqlite3_close frees the handle: the exec's own message when it gave one,
    // otherwise the connection's.
    const std::string reason = error != nullptr ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    // Closed even after a failed open, since sqlite3_open may still hand back a handle.
    sqlite3_close(db);
    if (!filled) {
        throw std::runtime_error("cannot fill " + database + ": " + reason);
    }
}

TStoredCheck CheckStored(const std::string& database, const std::vector<TRecord>& records, const TLoadReport& report)
{
    if (IsPostgresAddress(database)) {
        return CheckStoredInPostgres(database, records, report);
    }
    sqlite3* db = nullptr;
    // Opened read-only, so the check cannot change the file it checks.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + database);
    }
    TStoredCheck check;
    // Runs a one-value query and yields 0 when it returns no row.
    const auto scalar = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const std::size_t value = sqlite3_step(statement) == SQLITE_ROW
                                      ? static_cast<std::size_t>(sqlite3_column_int64(statement, 0))
                                      : 0;
        sqlite3_finalize(statement);
        return value;
    };
    check.Rows = scalar("SELECT count(*) FROM records");
    // Duplicates are the rows beyond the distinct (name, level, steps, stamp) ones, the same key
    // the PostgreSQL check groups by.
    check.Duplicates =
        check.Rows - scalar("SELECT count(*) FROM (SELECT DISTINCT name, level, steps, stamp FROM records)");

    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM records WHERE name = ? AND level = ? AND steps = ? AND stamp = ?", -1,
                       &find, nullptr);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (report.Outcomes[i].Status != 200) {
            continue;
        }
        const TRecord& record = records[i];
        // SQLITE_TRANSIENT makes SQLite copy the strings, so they need not outlive the step.
        sqlite3_bind_text(find, 1, record.Name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(find, 2, record.Level);
        sqlite3_bind_int(find, 3, record.Steps);
        sqlite3_bind_text(find, 4, record.Stamp.c_str(), -1, SQLITE_TRANSIENT);
        // As with PostgreSQL, present means exactly one matching row.
        const bool present = sqlite3_step(find) == SQLITE_ROW && sqlite3_column_int(find, 0) == 1;
        // Reset lets the same prepared statement run for the next record, whose bindings replace
        // these.
        sqlite3_reset(find);
        ++(present ? check.AckedPresent : check.AckedMissing);
    }
    sqlite3_finalize(find);
    sqlite3_close(db);
    return check;
}
