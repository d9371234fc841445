/*
 * Keeps submitted records and blocked senders in one SQLite file. The constructor opens the file,
 * insists on write-ahead logging and creates or updates the schema inside one write transaction.
 * It also prepares the statements reused by AddAll and Best; these are listed in `statements` and
 * finalized by the destructor. Methods that use the connection take `mutex` first, so one
 * connection serves all threads. AddAll stores a batch in one transaction, with Insert running
 * each record through the block, duplicate and rate checks. Durable and ChangedElsewhere watch the
 * file and other writers, and Backup and Restore copy whole databases page by page.
 */
#include "RecordStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <sys/stat.h>

namespace {

// Resets a prepared statement on every way out of a scope.
class TStatementUse {
public:
    // Resetting and clearing bindings on exit leaves a cached statement ready for its next use
    // even after an early return or a throw mid-read.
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

// A statement of its own, finalized on every way out of a scope.
class TOwnStatement {
public:
    TOwnStatement(sqlite3* db, const std::string& sql)
    {
        // The error text is copied before the handle is finalized; finalizing a null handle is
        // harmless.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(statement);
            throw ERecordStore("cannot prepare " + sql + ": " + message);
        }
    }
    ~TOwnStatement() { sqlite3_finalize(statement); }
    TOwnStatement(const TOwnStatement&) = delete;
    TOwnStatement& operator=(const TOwnStatement&) = delete;
    sqlite3_stmt* Get() const { return statement; }

private:
    sqlite3_stmt* statement = nullptr;
};

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the binding.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The server's clock in UTC to the millisecond, in a form that sorts as it
// reads and that the database's date functions understand.
std::string IsoUtc(std::chrono::system_clock::time_point when)
{
    // Example: 1234 ms after the epoch gives seconds = 1 and the suffix ".234Z"; the text has the
    // same shape as the table's default for received, so both compare correctly as text.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis % 1000));
    return text;
}

// Column order follows List's SELECT: id, name, level, steps, stamp, code, address, received.
TStoredRecord ReadStored(sqlite3_stmt* statement)
{
    TStoredRecord stored;
    stored.Id = sqlite3_column_int64(statement, 0);
    stored.Record.Name = ColumnText(statement, 1);
    stored.Record.Level = sqlite3_column_int(statement, 2);
    stored.Record.Steps = sqlite3_column_int(statement, 3);
    stored.Record.Stamp = ColumnText(statement, 4);
    stored.Record.Code = sqlite3_column_int(statement, 5);
    stored.Record.Address = ColumnText(statement, 6);
    stored.Received = ColumnText(statement, 7);
    return stored;
}

const char* KindText(TBlockKind kind)
{
    return kind == TBlockKind::Address ? "address" : "name";
}

} // namespace

TSqliteRecordStore::TSqliteRecordStore(const std::string& file, const TStoreLimits& storeLimits)
    : path(file), limits(storeLimits)
{
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw ERecordStore("cannot open " + path + ": " + message);
    }
    try {
        // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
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
        // The schema changes run in one write transaction, so another process opening the file
        // sees either none or all of them.
        Execute("BEGIN IMMEDIATE");
        Execute("CREATE TABLE IF NOT EXISTS records("
                " id INTEGER PRIMARY KEY,"
                " name TEXT NOT NULL,"
                " level INTEGER NOT NULL CHECK (level BETWEEN 1 AND 10),"
                " steps INTEGER NOT NULL,"
                " stamp TEXT NOT NULL,"
                " code INTEGER NOT NULL,"
                " received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),"
                " address TEXT NOT NULL DEFAULT '',"
                " UNIQUE (name, level, steps, stamp))");
        // Files written before senders were known lack the column; their
        // records keep an empty address.
        if (QueryText("SELECT count(*) FROM pragma_table_info('records') WHERE name = 'address'") == "0") {
            Execute("ALTER TABLE records ADD COLUMN address TEXT NOT NULL DEFAULT ''");
        }
        // Ties are ranked by the server's time of receipt: the sender's own
        // stamp is theirs to choose.
        Execute("DROP INDEX IF EXISTS ranking");
        Execute("CREATE INDEX IF NOT EXISTS ranked ON records(level, steps, received, id)");
        Execute("CREATE INDEX IF NOT EXISTS by_address ON records(address, received)");
        Execute("CREATE INDEX IF NOT EXISTS by_name ON records(name, received)");
        // NOCASE on value makes blocked names and addresses match regardless of ASCII case, both
        // when checking a sender and when adding or removing a block.
        Execute("CREATE TABLE IF NOT EXISTS blocks("
                " kind TEXT NOT NULL CHECK (kind IN ('address', 'name')),"
                " value TEXT NOT NULL COLLATE NOCASE,"
                " PRIMARY KEY (kind, value))");
        // The write lock taken here proves the file and its folder take
        // writes now, not at the first record.
        Execute("COMMIT");
        insert = Prepare("INSERT OR IGNORE INTO records(name, level, steps, stamp, code, address, received)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The ORDER BY matches the ranked index, so ties in steps go to the earlier receipt, then
        // to the lower id.
        ranked = Prepare("SELECT name, level, steps, stamp, code FROM records WHERE level = ?"
                         " ORDER BY steps, received, id");
        // ?1 is used twice; the <> '' test keeps a record with no known address from matching an
        // empty address block.
        blocked = Prepare("SELECT 1 FROM blocks WHERE (kind = 'address' AND value = ?1 AND ?1 <> '')"
                          " OR (kind = 'name' AND value = ?2)");
        known = Prepare("SELECT 1 FROM records WHERE name = ? AND level = ? AND steps = ? AND stamp = ?");
        // The count stops at the limit, so that a sender with many rows costs
        // no more than one at the limit; the earliest row of the window says
        // when it will have room again.
        addressRecent = Prepare("SELECT count(*), (julianday(?4) - julianday(min(received))) * 86400.0 FROM"
                                " (SELECT received FROM records WHERE address = ?1 AND received >= ?2"
                                " ORDER BY received LIMIT ?3)");
        // Same as addressRecent, keyed by name. Example with limit 5: the inner query yields at
        // most 5 receipt times; the outer gives their count and, through julianday days times
        // 86400, the seconds from the earliest of them to the batch's receipt time ?4.
        nameRecent = Prepare("SELECT count(*), (julianday(?4) - julianday(min(received))) * 86400.0 FROM"
                             " (SELECT received FROM records WHERE name = ?1 AND received >= ?2"
                             " ORDER BY received LIMIT ?3)");
        // Records the log file's device and inode so that Durable can later tell whether it was
        // replaced.
        NoteWriteAheadLog();
        // The data_version baseline that ChangedElsewhere compares against.
        dataVersion = std::stoll(QueryText("PRAGMA data_version"));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the statements prepared so far
        // and the connection are released here.
        for (sqlite3_stmt* statement : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        throw;
    }
}

TSqliteRecordStore::~TSqliteRecordStore()
{
    for (sqlite3_stmt* statement : statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
}

sqlite3_stmt* TSqliteRecordStore::Prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail(std::string("cannot prepare ") + sql);
    }
    // Only statements that were prepared are listed, because Fail throws before this line.
    statements.push_back(statement);
    return statement;
}

void TSqliteRecordStore::Execute(const char* sql)
{
    const TOwnStatement statement(db, sql);
    int step = SQLITE_ROW;
    while (step == SQLITE_ROW) {
        step = sqlite3_step(statement.Get());
    }
    if (step != SQLITE_DONE) {
        Fail(std::string("cannot run ") + sql);
    }
}

std::string TSqliteRecordStore::QueryText(const char* sql)
{
    const TOwnStatement statement(db, sql);
    // Only the first column of the first row is read; no row gives an empty string.
    return sqlite3_step(statement.Get()) == SQLITE_ROW ? ColumnText(statement.Get(), 0) : std::string();
}

void TSqliteRecordStore::Fail(const std::string& what)
{
    throw ERecordStore(what + ": " + sqlite3_errmsg(db));
}

void TSqliteRecordStore::NoteWriteAheadLog()
{
    struct stat status {};
    const char* wal = sqlite3_filename_wal(sqlite3_db_filename(db, "main"));
    if (wal == nullptr || stat(wal, &status) != 0) {
        throw ERecordStore("the write-ahead log of " + path + " cannot be found");
    }
    walDevice = status.st_dev;
    walInode = status.st_ino;
}

std::vector<TAddResult> TSqliteRecordStore::AddAll(const std::vector<TRecord>& records)
{
    // One receipt time serves the whole batch, so its records tie on received and rank among
    // themselves by id.
    const std::lock_guard lock(mutex);
    const std::string received = IsoUtc(std::chrono::system_clock::now());
    std::vector<TAddResult> added;
    // IMMEDIATE takes the write lock before the first check, so other writers cannot change the
    // rows Insert counts before the commit.
    Execute("BEGIN IMMEDIATE");
    try {
        for (const TRecord& record : records) {
            added.push_back(Insert(record, received));
        }
        Execute("COMMIT");
    } catch (const ERecordStore&) {
        // Any store error undoes the whole batch, including records already inserted in it; the
        // result of ROLLBACK is ignored because the error is rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Our own commit is no change from elsewhere.
    dataVersion = std::stoll(QueryText("PRAGMA data_version"));
    return added;
}


TAddResult TSqliteRecordStore::Insert(const TRecord& record, const std::string& received)
{
    using TOutcome = TAddResult::TOutcome;
    {
        // Blocks come first: a blocked sender gets Blocked even for a record already on file.
        const TStatementUse use(blocked);
        BindText(blocked, 1, record.Address);
        BindText(blocked, 2, record.Name);
        const int step = sqlite3_step(blocked);
        if (step == SQLITE_ROW) {
            return {TOutcome::Blocked, {}, "records from this sender are not taken"};
        }
        if (step != SQLITE_DONE) {
            Fail("cannot read the blocks");
        }
    }
    // A record sent again is acknowledged as before, whatever the limits
    // say now: the sender's record is on file either way.
    {
        const TStatementUse use(known);
        BindText(known, 1, record.Name);
        sqlite3_bind_int(known, 2, record.Level);
        sqlite3_bind_int(known, 3, record.Steps);
        BindText(known, 4, record.Stamp);
        // Rows inserted earlier in the same batch are visible here, so a repeat within one batch
        // is reported as AlreadyThere.
        if (sqlite3_step(known) == SQLITE_ROW) {
            return {TOutcome::AlreadyThere, {}, {}};
        }
    }
    // The minute is counted back from the current clock, while age is measured up to the batch's
    // receipt time.
    const std::string minuteAgo = IsoUtc(std::chrono::system_clock::now() - std::chrono::minutes(1));
    // Counts the sender's rows since `since` up to `limit`; true when the
    // limit is reached, with the seconds since the earliest of them.
    const auto atLimit = [&](sqlite3_stmt* statement, const std::string& key, const std::string& since,
                             std::int32_t limit, double& age) {
        const TStatementUse use(statement);
        BindText(statement, 1, key);
        BindText(statement, 2, since);
        sqlite3_bind_int(statement, 3, limit);
        BindText(statement, 4, received);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            Fail("cannot count a sender's records");
        }
        age = sqlite3_column_double(statement, 1);
        return sqlite3_column_int(statement, 0) >= limit;
    };
    // With no known address, the address limits become 0 and those checks are skipped; a limit of
    // 0 in TStoreLimits likewise turns a check off.
    const bool knownAddress = !record.Address.empty();
    double age = 0;
    for (const auto& [statement, key, limit, who] :
         {std::tuple{addressRecent, &record.Address, knownAddress ? limits.AddressPerMinute : 0, "this address"},
          std::tuple{nameRecent, &record.Name, limits.NamePerMinute, "this name"}}) {
        if (limit > 0 && atLimit(statement, *key, minuteAgo, limit, age)) {
            // Example: the limit of 5 is reached and the earliest of the five arrived 42.3 s
            // before receipt, so the wait is ceil(17.7) = 18 s; max keeps at least 1 s when age
            // reaches 60.
            const auto wait = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(60.0 - age)));
            return {TOutcome::TooFast, std::chrono::seconds(wait),
                    std::string("too many records from ") + who + " in a minute; send again later"};
        }
    }
    for (const auto& [statement, key, limit, who] :
         {std::tuple{addressRecent, &record.Address, knownAddress ? limits.AddressRows : 0, "this address"},
          std::tuple{nameRecent, &record.Name, limits.NameRows, "this name"}}) {
        // An empty `since` sorts before every receipt time, so these checks count all of the
        // sender's rows, up to the limit.
        if (limit > 0 && atLimit(statement, *key, std::string(), limit, age)) {
            return {TOutcome::Full, {}, std::string("the site keeps no more records from ") + who};
        }
    }

    const TStatementUse use(insert);
    BindText(insert, 1, record.Name);
    sqlite3_bind_int(insert, 2, record.Level);
    sqlite3_bind_int(insert, 3, record.Steps);
    BindText(insert, 4, record.Stamp);
    sqlite3_bind_int(insert, 5, record.Code);
    BindText(insert, 6, record.Address);
    BindText(insert, 7, received);
    if (sqlite3_step(insert) != SQLITE_DONE) {
        Fail("cannot store the record");
    }
    // No change means INSERT OR IGNORE met UNIQUE(name, level, steps, stamp), which is reported as
    // AlreadyThere.
    return {sqlite3_changes(db) == 1 ? TOutcome::Stored : TOutcome::AlreadyThere, {}, {}};
}

bool TSqliteRecordStore::Durable()
{
    const std::lock_guard lock(mutex);
    int moved = 0;
    // False when the main file was moved or deleted, since commits would no longer reach the file
    // the server was started on.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0) {
        return false;
    }
    struct stat status {};
    const char* wal = sqlite3_filename_wal(sqlite3_db_filename(db, "main"));
    // walLost stays true once set; the log is compared by device and inode with what
    // NoteWriteAheadLog saw.
    walLost = walLost || stat(wal, &status) != 0 || status.st_dev != walDevice || status.st_ino != walInode;
    if (!walLost) {
        return true;
    }
    // The log this connection writes is no longer the one a restart would
    // read, so a commit is durable only once it has been copied into the
    // main file, which the checkpoint syncs.
    int logFrames = -1;
    int copiedFrames = -1;
    const int result = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    // BUSY is accepted only when every frame was still copied; otherwise frames remain in a log a
    // restart would not read.
    if ((result != SQLITE_OK && result != SQLITE_BUSY) || logFrames < 0 || copiedFrames != logFrames) {
        return false;
    }
    // A file put in the log's place would be played over the main file at
    // the next start, older pages over newer ones; it is moved aside, kept
    // for whoever put it there.
    if (stat(wal, &status) == 0 && std::rename(wal, (std::string(wal) + ".replaced").c_str()) != 0) {
        return false;
    }
    return true;
}

bool TSqliteRecordStore::ChangedElsewhere()
{
    const std::lock_guard lock(mutex);
    // data_version changes when another connection commits; storing the new value resets the
    // baseline, so each change is reported once.
    const std::int64_t now = std::stoll(QueryText("PRAGMA data_version"));
    const bool changed = now != dataVersion;
    dataVersion = now;
    return changed;
}

std::vector<TRecord> TSqliteRecordStore::Best(std::int32_t level, std::int32_t count)
{
    const std::lock_guard lock(mutex);
    const TStatementUse use(ranked);
    sqlite3_bind_int(ranked, 1, level);
    std::vector<TRecord> records;
    // Read in ranking order, each name kept at its first (best) row; the read
    // ends as soon as the ranking is full.
    std::set<std::string> seen;
    int step = SQLITE_ROW;
    // The size test comes first, so no row is stepped once count names are found; a count of 0 or
    // less returns nothing without stepping.
    while (static_cast<std::int32_t>(records.size()) < count && (step = sqlite3_step(ranked)) == SQLITE_ROW) {
        TRecord record;
        record.Name = ColumnText(ranked, 0);
        // Rows come best first, so the first row of a name is its best; later rows of that name
        // are skipped and do not count. Example with count 2: Ann 20, Ann 21, Bob 22 gives Ann 20
        // and Bob 22.
        if (!seen.insert(record.Name).second) {
            continue;
        }
        record.Level = sqlite3_column_int(ranked, 1);
        record.Steps = sqlite3_column_int(ranked, 2);
        record.Stamp = ColumnText(ranked, 3);
        record.Code = sqlite3_column_int(ranked, 4);
        records.push_back(std::move(record));
    }
    if (step != SQLITE_DONE && step != SQLITE_ROW) {
        Fail("cannot read the ranking");
    }
    return records;
}

namespace {

// The WHERE clause of a filter, its values bound in order by BindFilter.
std::string FilterClause(const TRecordFilter& filter)
{
    // WHERE 1 lets every condition begin with AND; with no condition set, it matches every row.
    std::string clause = " WHERE 1";
    if (filter.Level != 0) {
        clause += " AND level = ?";
    }
    if (filter.Name) {
        clause += " AND name = ?";
    }
    if (filter.Address) {
        clause += " AND address = ?";
    }
    if (!filter.Ids.empty()) {
        clause += " AND id IN (";
        // Example: three ids give "id IN (?, ?, ?)".
        for (std::size_t i = 0; i < filter.Ids.size(); ++i) {
            clause += i == 0 ? "?" : ", ?";
        }
        clause += ")";
    }
    return clause;
}

void BindFilter(sqlite3_stmt* statement, const TRecordFilter& filter)
{
    // Placeholders are numbered in the same order in which FilterClause wrote them.
    int index = 0;
    if (filter.Level != 0) {
        sqlite3_bind_int(statement, ++index, filter.Level);
    }
    if (filter.Name) {
        BindText(statement, ++index, *filter.Name);
    }
    if (filter.Address) {
        BindText(statement, ++index, *filter.Address);
    }
    for (const std::int64_t id : filter.Ids) {
        sqlite3_bind_int64(statement, ++index, id);
    }
}

} // namespace

std::vector<TStoredRecord> TSqliteRecordStore::List(const TRecordFilter& filter)
{
    const std::lock_guard lock(mutex);
    // The SQL depends on the filter, so it is prepared on each call rather than cached.
    const TOwnStatement list(db, "SELECT id, name, level, steps, stamp, code, address, received FROM records" +
                                     FilterClause(filter) + " ORDER BY level, steps, received, id");
    BindFilter(list.Get(), filter);
    std::vector<TStoredRecord> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(list.Get())) == SQLITE_ROW) {
        found.push_back(ReadStored(list.Get()));
    }
    if (step != SQLITE_DONE) {
        Fail("cannot list the records");
    }
    return found;
}

std::size_t TSqliteRecordStore::Remove(const TRecordFilter& filter)
{
    // Refused before any SQL is built, since a clause without conditions would delete every row.
    if (filter.Empty()) {
        throw ERecordStore("say which records to remove: a puzzle, a name, an address or ids");
    }
    const std::lock_guard lock(mutex);
    const TOwnStatement remove(db, "DELETE FROM records" + FilterClause(filter));
    BindFilter(remove.Get(), filter);
    if (sqlite3_step(remove.Get()) != SQLITE_DONE) {
        Fail("cannot remove the records");
    }
    // sqlite3_changes counts the rows removed by this DELETE.
    return static_cast<std::size_t>(sqlite3_changes(db));
}

void TSqliteRecordStore::Block(TBlockKind kind, const std::string& value)
{
    if (value.empty()) {
        throw ERecordStore(std::string("say which ") + KindText(kind) + " to block");
    }
    const std::lock_guard lock(mutex);
    // OR IGNORE makes blocking a value that is already blocked, even in another ASCII case, no
    // error.
    const TOwnStatement block(db, "INSERT OR IGNORE INTO blocks(kind, value) VALUES (?, ?)");
    // SQLITE_STATIC fits because KindText returns string literals.
    sqlite3_bind_text(block.Get(), 1, KindText(kind), -1, SQLITE_STATIC);
    BindText(block.Get(), 2, value);
    if (sqlite3_step(block.Get()) != SQLITE_DONE) {
        Fail("cannot block");
    }
}

bool TSqliteRecordStore::Unblock(TBlockKind kind, const std::string& value)
{
    const std::lock_guard lock(mutex);
    const TOwnStatement unblock(db, "DELETE FROM blocks WHERE kind = ? AND value = ?");
    sqlite3_bind_text(unblock.Get(), 1, KindText(kind), -1, SQLITE_STATIC);
    BindText(unblock.Get(), 2, value);
    if (sqlite3_step(unblock.Get()) != SQLITE_DONE) {
        Fail("cannot unblock");
    }
    // True only when a block row was removed; value is compared under the column's NOCASE
    // collation.
    return sqlite3_changes(db) > 0;
}

std::vector<std::pair<TBlockKind, std::string>> TSqliteRecordStore::Blocked()
{
    const std::lock_guard lock(mutex);
    const TOwnStatement list(db, "SELECT kind, value FROM blocks ORDER BY kind, value");
    std::vector<std::pair<TBlockKind, std::string>> found;
    while (sqlite3_step(list.Get()) == SQLITE_ROW) {
        // Any kind other than 'address' reads as a name; the table's CHECK allows only 'address'
        // and 'name'.
        found.emplace_back(ColumnText(list.Get(), 0) == "address" ? TBlockKind::Address : TBlockKind::Name,
                           ColumnText(list.Get(), 1));
    }
    return found;
}

namespace {

// Copies every page of `from` into `to` while others go on using them.
void CopyDatabase(sqlite3* to, sqlite3* from, const std::string& what)
{
    // Uses SQLite's online backup API from the main database of `from` to that of `to`.
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) {
        throw ERecordStore("cannot " + what + ": " + sqlite3_errmsg(to));
    }
    int step = SQLITE_OK;
    // Small steps, so that the server's writer is kept waiting only moments.
    while ((step = sqlite3_backup_step(backup, 256)) == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED) {
        if (step != SQLITE_OK) {
            sqlite3_sleep(20);
        }
    }
    // Finish runs on every path, so the backup object is released before an error is reported.
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
        throw ERecordStore("cannot " + what + ": " + sqlite3_errstr(step));
    }
}

class TOtherFile {
public:
    TOtherFile(const std::string& path, int flags)
    {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw ERecordStore("cannot open " + path + ": " + message);
        }
        // The same 5-second busy timeout as the server's own connection.
        sqlite3_busy_timeout(db, 5000);
    }
    ~TOtherFile() { sqlite3_close(db); }
    TOtherFile(const TOtherFile&) = delete;
    TOtherFile& operator=(const TOtherFile&) = delete;
    sqlite3* Get() const { return db; }

private:
    sqlite3* db = nullptr;
};

} // namespace

void TSqliteRecordStore::Backup(const std::string& target)
{
    struct stat status {};
    // Any existing file or directory at the target path refuses the backup.
    if (stat(target.c_str(), &status) == 0) {
        throw ERecordStore(target + " exists already; a backup never overwrites a file");
    }
    // The target is opened before the lock is taken, so creating it does not hold up the server's
    // connection.
    const TOtherFile copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const std::lock_guard lock(mutex);
    CopyDatabase(copy.Get(), db, "back up to " + target);
    // The copy carries the write-ahead flag of its source; one file alone is
    // easier to keep and move.
    sqlite3_exec(copy.Get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

void TSqliteRecordStore::Restore(const std::string& source)
{
    const TOtherFile copy(source, SQLITE_OPEN_READONLY);
    // Only a file of records replaces the records.
    {
        // Preparing fails, and TOwnStatement throws, when the file lacks the records or blocks
        // table; when both exist, the cross join of two counts returns one row.
        const TOwnStatement check(copy.Get(), "SELECT count(*) FROM records, (SELECT count(*) FROM blocks)");
        if (sqlite3_step(check.Get()) != SQLITE_ROW) {
            throw ERecordStore(source + " holds no records of this site");
        }
    }
    {
        // quick_check returns the single row "ok" for a sound file; anything else refuses the
        // restore.
        const TOwnStatement check(copy.Get(), "PRAGMA quick_check");
        if (sqlite3_step(check.Get()) != SQLITE_ROW || ColumnText(check.Get(), 0) != "ok") {
            throw ERecordStore(source + " is damaged");
        }
    }
    const std::lock_guard lock(mutex);
    // The copy replaces every page of the server's file, blocks included, under the lock, so no
    // record is added meanwhile.
    CopyDatabase(db, copy.Get(), "restore from " + source);
}
