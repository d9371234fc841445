/*
 * Reads every row of a SQLite file's records table, in id order, as records for the PostgreSQL
 * store. It opens the file read-only, probes whether the table has an address column, builds its
 * query to match, and turns numeric times of receipt into ISO UTC text inside SQL. Any failure to
 * open, prepare or step raises std::runtime_error.
 */
#include "RecordsCopy.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

// A NULL column reads as an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

} // namespace

std::vector<TPgStoredRecord> ReadSqliteRecords(const std::string& path)
{
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // SQLite may return a handle even when opening fails; the guard closes it on every path, and
    // closing a null handle does nothing.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(opened, sqlite3_close);
    if (status != SQLITE_OK) {
        throw std::runtime_error("cannot open " + path + ": " +
                                 (opened != nullptr ? sqlite3_errmsg(opened) : "out of memory"));
    }
    // A server writing the file may hold a lock; reads wait up to 5 seconds for it instead of
    // failing at once.
    sqlite3_busy_timeout(db.get(), 5000);
    // Files written before addresses were kept have no such column.
    bool hasAddress = false;
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT 1 FROM pragma_table_info('records') WHERE name = 'address'", -1, &raw,
                               nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot read " + path + ": " + sqlite3_errmsg(db.get()));
        }
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> probe(raw, sqlite3_finalize);
        // The probe yields a row only when the column exists.
        hasAddress = sqlite3_step(probe.get()) == SQLITE_ROW;
    }
    // Times of receipt are ISO text in UTC; numbers are read as seconds, or
    // milliseconds when too large for seconds, since the epoch.
    const std::string query =
        std::string("SELECT name, level, steps, stamp, code,"
                    " CASE WHEN typeof(received) IN ('integer', 'real') THEN strftime('%Y-%m-%dT%H:%M:%fZ',"
                    " CASE WHEN received > 100000000000 THEN received / 1000.0 ELSE received END, 'unixepoch')"
                    " ELSE received END, ") +
        (hasAddress ? "coalesce(address, '')" : "''") + " FROM records ORDER BY id";
    // For a numeric receipt, 1600000000 is read as seconds, while 1600000000000 exceeds the bound
    // and becomes 1600000000.0; strftime then writes seconds with three decimals. Text receipts
    // pass unchanged.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), query.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot read the records of " + path + ": " + sqlite3_errmsg(db.get()));
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
    std::vector<TPgStoredRecord> records;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        TPgStoredRecord stored;
        stored.Record.Name = ColumnText(rows.get(), 0);
        // A NULL numeric column reads as 0.
        stored.Record.Level = sqlite3_column_int(rows.get(), 1);
        stored.Record.Steps = sqlite3_column_int(rows.get(), 2);
        stored.Record.Stamp = ColumnText(rows.get(), 3);
        stored.Record.Code = sqlite3_column_int(rows.get(), 4);
        stored.Received = ColumnText(rows.get(), 5);
        stored.Address = ColumnText(rows.get(), 6);
        records.push_back(std::move(stored));
    }
    // Any result other than SQLITE_DONE means reading stopped partway; the records read so far are
    // discarded with the exception.
    if (step != SQLITE_DONE) {
        throw std::runtime_error("cannot read the records of " + path + ": " + sqlite3_errmsg(db.get()));
    }
    return records;
}
