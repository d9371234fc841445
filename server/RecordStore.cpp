#include "RecordStore.h"

#include <sqlite3.h>

namespace {

// Resets a prepared statement on every way out of a scope.
class TStatementUse {
public:
    explicit TStatementUse(sqlite3_stmt* used) : statement(used) {}
    ~TStatementUse()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    TStatementUse(const TStatementUse&) = delete;
    TStatementUse& operator=(const TStatementUse&) = delete;

private:
    sqlite3_stmt* statement;
};

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

} // namespace

TRecordStore::TRecordStore(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw ERecordStore("cannot open " + path + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db, 5000);
        // Opening falls back to reading only when the file cannot be written;
        // a server that could not keep a record must say so before it listens.
        if (sqlite3_db_readonly(db, "main") != 0) {
            throw ERecordStore(path + " can only be read, not written");
        }
        // A file system without shared memory cannot keep a write-ahead log;
        // refusing to start beats silently running with weaker guarantees.
        if (QueryText("PRAGMA journal_mode=WAL") != "wal") {
            throw ERecordStore("cannot switch " + path + " to write-ahead logging");
        }
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS records("
                " id INTEGER PRIMARY KEY,"
                " name TEXT NOT NULL,"
                " level INTEGER NOT NULL CHECK (level BETWEEN 1 AND 10),"
                " steps INTEGER NOT NULL,"
                " stamp TEXT NOT NULL,"
                " code INTEGER NOT NULL,"
                " received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
                " UNIQUE (name, level, steps, stamp))");
        Execute("CREATE INDEX IF NOT EXISTS ranking ON records(level, steps, stamp, id)");
        // A write lock taken and given back proves the file and its folder
        // take writes now, not at the first record.
        Execute("BEGIN IMMEDIATE");
        Execute("COMMIT");
        if (sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO records(name, level, steps, stamp, code) VALUES (?, ?, ?, ?, ?)",
                               -1, &insert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db,
                               "SELECT name, level, steps, stamp, code FROM records WHERE level = ?"
                               " ORDER BY steps, stamp, id LIMIT ?",
                               -1, &best, nullptr) != SQLITE_OK) {
            Fail("cannot prepare statements");
        }
    } catch (...) {
        sqlite3_finalize(insert);
        sqlite3_finalize(best);
        sqlite3_close(db);
        throw;
    }
}

TRecordStore::~TRecordStore()
{
    sqlite3_finalize(insert);
    sqlite3_finalize(best);
    sqlite3_close(db);
}

void TRecordStore::Execute(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail(std::string("cannot prepare ") + sql);
    }
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW) {
        step = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
        Fail(std::string("cannot run ") + sql);
    }
}

std::string TRecordStore::QueryText(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail(std::string("cannot prepare ") + sql);
    }
    const std::string text = sqlite3_step(statement) == SQLITE_ROW ? ColumnText(statement, 0) : std::string();
    sqlite3_finalize(statement);
    return text;
}

void TRecordStore::Fail(const std::string& what)
{
    throw ERecordStore(what + ": " + sqlite3_errmsg(db));
}

TRecordStore::TAdded TRecordStore::Add(const TRecord& record)
{
    const std::lock_guard lock(mutex);
    return Insert(record);
}

std::vector<TRecordStore::TAdded> TRecordStore::AddAll(const std::vector<TRecord>& records)
{
    const std::lock_guard lock(mutex);
    std::vector<TAdded> added;
    Execute("BEGIN IMMEDIATE");
    try {
        for (const TRecord& record : records) {
            added.push_back(Insert(record));
        }
        Execute("COMMIT");
    } catch (const ERecordStore&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return added;
}

bool TRecordStore::HasMoved()
{
    const std::lock_guard lock(mutex);
    int moved = 0;
    // Unable to tell counts as moved: an acknowledgement must never be a guess.
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

TRecordStore::TAdded TRecordStore::Insert(const TRecord& record)
{
    const TStatementUse use(insert);
    sqlite3_bind_text(insert, 1, record.Name.data(), static_cast<int>(record.Name.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, record.Level);
    sqlite3_bind_int(insert, 3, record.Steps);
    sqlite3_bind_text(insert, 4, record.Stamp.data(), static_cast<int>(record.Stamp.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 5, record.Code);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        Fail("cannot store the record");
    }
    return sqlite3_changes(db) == 1 ? TAdded::Stored : TAdded::AlreadyThere;
}

std::vector<TRecord> TRecordStore::Best(std::int32_t level, std::int32_t count)
{
    const std::lock_guard lock(mutex);
    const TStatementUse use(best);
    sqlite3_bind_int(best, 1, level);
    sqlite3_bind_int(best, 2, count);
    std::vector<TRecord> records;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(best)) == SQLITE_ROW) {
        TRecord record;
        record.Name = ColumnText(best, 0);
        record.Level = sqlite3_column_int(best, 1);
        record.Steps = sqlite3_column_int(best, 2);
        record.Stamp = ColumnText(best, 3);
        record.Code = sqlite3_column_int(best, 4);
        records.push_back(std::move(record));
    }
    if (step != SQLITE_DONE) {
        Fail("cannot read the ranking");
    }
    return records;
}
