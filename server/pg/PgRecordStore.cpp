/*
 * Keeps puzzle records and sender blocks in PostgreSQL over a fixed pool of connections. Each call
 * leases an idle connection, waiting while all are busy, and runs its work either through Reading,
 * which retries once after a lost connection, or through InTransaction, which wraps the work in
 * BEGIN and COMMIT and rolls back on any exception. The constructor opens the pool, refuses a
 * server running with fsync off, and brings the schema up to SchemaVersion under an advisory lock.
 * Adding records takes per-sender locks and then checks blocks, duplicates, per-minute limits and
 * total limits before inserting. Adds, removals and imports announce the affected level on
 * Channel.
 */
#include "PgRecordStore.h"

#include <algorithm>
#include <memory>
#include <array>
#include <set>

namespace {

// Each entry brings the schema from the version before it to its own.
// Append only: a database that ran an entry never runs it again.
const std::array<const char*, TPgRecordStore::SchemaVersion> Upgrades = {
    // 1: every record kept once, when and from where it arrived; the blocks.
    "CREATE TABLE records("
    " id bigserial PRIMARY KEY,"
    " name text NOT NULL,"
    " level smallint NOT NULL CHECK (level BETWEEN 1 AND 10),"
    " steps integer NOT NULL CHECK (steps > 0),"
    " stamp text NOT NULL,"
    " code integer NOT NULL,"
    " received timestamptz NOT NULL DEFAULT clock_timestamp(),"
    " address text NOT NULL DEFAULT '',"
    " UNIQUE (name, level, steps, stamp));"
    "CREATE INDEX records_ranking ON records(level, steps, received, id);"
    "CREATE INDEX records_by_name ON records(name, received);"
    "CREATE INDEX records_by_address ON records(address, received);"
    "CREATE TABLE record_blocks("
    " kind text NOT NULL CHECK (kind IN ('address', 'name')),"
    " value text NOT NULL,"
    " since timestamptz NOT NULL DEFAULT clock_timestamp());"
    "CREATE UNIQUE INDEX record_blocks_once ON record_blocks(kind, lower(value));",
};

// Any fixed number: it keeps two servers from upgrading at the same time.
constexpr const char* UpgradeLock = "SELECT pg_advisory_xact_lock(4271190412)";

// The order of these columns matches the indexes ReadRecords reads, 0 through 7. The received time
// becomes UTC ISO text with microseconds and a trailing Z.
constexpr const char* Columns =
    "id, name, level, steps, stamp, code,"
    " to_char(received AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), address";

// A NULL in any of $1 to $4 turns that condition off, so a filter with all four NULL matches every
// row. $4 is the array text that FilterParams builds.
constexpr const char* Matching = "($1::smallint IS NULL OR level = $1) AND ($2::text IS NULL OR name = $2)"
                                 " AND ($3::text IS NULL OR address = $3) AND ($4::bigint[] IS NULL OR id = ANY($4))";

std::vector<TPgStoredRecord> ReadRecords(const TPgResult& rows)
{
    std::vector<TPgStoredRecord> records;
    records.reserve(static_cast<std::size_t>(rows.Rows()));
    for (int row = 0; row < rows.Rows(); ++row) {
        TPgStoredRecord stored;
        // The column indexes follow the order in Columns.
        stored.Id = rows.Integer(row, 0);
        stored.Record.Name = rows.Text(row, 1);
        stored.Record.Level = static_cast<std::int32_t>(rows.Integer(row, 2));
        stored.Record.Steps = static_cast<std::int32_t>(rows.Integer(row, 3));
        stored.Record.Stamp = rows.Text(row, 4);
        stored.Record.Code = static_cast<std::int32_t>(rows.Integer(row, 5));
        stored.Received = rows.Text(row, 6);
        stored.Address = rows.Text(row, 7);
        records.push_back(std::move(stored));
    }
    return records;
}

// Builds the parameters in the order Matching numbers them: $1 level, $2 name, $3 address, $4 ids.
// Ids 3 and 17 become "{3,17}". No ids gives NULL rather than "{}", which would match nothing.
std::vector<TPgParam> FilterParams(const TPgFilter& filter)
{
    TPgParam ids;
    if (!filter.Ids.empty()) {
        std::string list;
        for (const std::int64_t id : filter.Ids) {
            list += (list.empty() ? "" : ",") + std::to_string(id);
        }
        ids = "{" + list + "}";
    }
    return {filter.Level ? TPgParam(std::to_string(*filter.Level)) : std::nullopt, filter.Name, filter.Address, ids};
}

// Any kind other than Address maps to "name".
const char* KindText(TPgBlockKind kind) { return kind == TPgBlockKind::Address ? "address" : "name"; }

// When the records of the last minute from one sender reach `limit`, the
// seconds until the oldest of them leaves the minute.
std::optional<std::chrono::seconds> OverPerMinute(TPgConnection& connection, const char* column,
                                                  const std::string& value, std::int32_t limit)
{
    // The first column counts the sender's rows from the last 60 s. The second is the number of
    // seconds until the oldest of them is older than 60 s: a row received 45 s ago gives ceil(15)
    // = 15. With no rows, min is NULL and coalesce gives 0.
    const TPgResult counted = connection.Exec(
        std::string("SELECT count(*), coalesce(ceil(extract(epoch FROM min(received) + interval '60 seconds'"
                    " - clock_timestamp())), 0)::bigint FROM records WHERE ") +
            column + " = $1 AND received > clock_timestamp() - interval '60 seconds'",
        {value});
    if (counted.Integer(0, 0) < limit) {
        return std::nullopt;
    }
    // The wait is at least 1 second, so a row that is just about to leave the minute never yields
    // a wait of 0.
    return std::chrono::seconds(std::max<long long>(1, counted.Integer(0, 1)));
}

} // namespace

TPgRecordStore::TPgRecordStore(const std::string& address, std::chrono::milliseconds deadline, int connections)
{
    // At least one connection is opened even when connections is 0 or less, so pool.front() below
    // always exists.
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto connection = std::make_unique<TPgConnection>(address, deadline);
        // The server's default may be weaker; an acknowledgement must wait
        // for the flush. UTC keeps times alike whatever the server's zone.
        connection->SetOnConnect({"SET synchronous_commit = on; SET TIME ZONE 'UTC'"});
        // These connections were opened by their constructors before SetOnConnect, so the same
        // settings are run on them now as well.
        connection->Exec("SET synchronous_commit = on; SET TIME ZONE 'UTC'");
        idle.push_back(connection.get());
        pool.push_back(std::move(connection));
    }
    // SHOW fsync answers "on" or "off" as text.
    if (pool.front()->Exec("SHOW fsync").Text(0, 0) != "on") {
        throw EPgStore("the database server runs with fsync off: a record it acknowledges could be lost");
    }
    // Upgrade leases a connection, so it can run only once the pool is filled.
    Upgrade();
}

TPgRecordStore::~TPgRecordStore() = default;

TPgRecordStore::TLease::TLease(TPgRecordStore& owner) : store(owner)
{
    std::unique_lock lock(store.poolMutex);
    // Blocks until some lease returns a connection; the connection returned most recently is
    // reused first.
    store.poolFreed.wait(lock, [this] { return !store.idle.empty(); });
    connection = store.idle.back();
    store.idle.pop_back();
}

TPgRecordStore::TLease::~TLease()
{
    {
        const std::lock_guard lock(store.poolMutex);
        store.idle.push_back(connection);
    }
    // The notify happens after the lock is released, so the woken waiter does not block on the
    // mutex at once.
    store.poolFreed.notify_one();
}

void TPgRecordStore::Begin(TPgConnection& connection)
{
    // Reopens a connection already known to be broken; one the server dropped silently shows up
    // only on the first statement, which the handler below covers.
    connection.EnsureOpen();
    try {
        connection.Exec("BEGIN");
    } catch (const EPgUnavailable&) {
        // A connection the database ended while it lay idle (a restart)
        // fails its first statement; nothing was done in it, so a fresh
        // connection may try once more.
        connection.EnsureOpen();
        connection.Exec("BEGIN");
    }
}

template <typename TWork> auto TPgRecordStore::Reading(TWork work)
{
    // The lease is held for the whole work, including the retry.
    const TLease lease(*this);
    TPgConnection& connection = *lease.connection;
    connection.EnsureOpen();
    try {
        // The retry runs the whole work again, so only work that changes nothing should come
        // through here.
        return work(connection);
    } catch (const EPgUnavailable&) {
        // Reading twice does no harm; see Begin.
        connection.EnsureOpen();
        return work(connection);
    }
}

template <typename TWork> auto TPgRecordStore::InTransaction(TWork work)
{
    const TLease lease(*this);
    TPgConnection& connection = *lease.connection;
    Begin(connection);
    try {
        // The result is kept before COMMIT, so a failing COMMIT throws into the handler below and
        // nothing is returned.
        auto result = work(connection);
        connection.Exec("COMMIT");
        return result;
    } catch (...) {
        if (connection.IsOpen()) {
            try {
                // A failed statement leaves the transaction aborted, and the server then refuses
                // every later statement on it. Rolling back returns the connection to the pool
                // outside any transaction.
                connection.Exec("ROLLBACK");
            } catch (const EPgStore&) {
                // The connection is closed by the failure; the database
                // ends the transaction with it.
            }
        }
        throw;
    }
}

void TPgRecordStore::Upgrade()
{
    InTransaction([](TPgConnection& connection) {
        // The transaction-level lock is held until COMMIT or ROLLBACK. A second server waits on it
        // and then reads the version the first one wrote.
        connection.Exec(UpgradeLock);
        connection.Exec("CREATE TABLE IF NOT EXISTS records_schema(version integer NOT NULL)");
        const TPgResult found = connection.Exec("SELECT version FROM records_schema");
        long long version = 0;
        // An empty table means a fresh database at version 0.
        if (found.Rows() == 0) {
            connection.Exec("INSERT INTO records_schema VALUES (0)");
        } else {
            version = found.Integer(0, 0);
        }
        // Refuses a schema newer than this code, whose queries might not fit it.
        if (version > SchemaVersion) {
            throw EPgStore("the records in the database are at schema version " + std::to_string(version) +
                           ", later than this program's " + std::to_string(SchemaVersion));
        }
        // A database at version 0 with SchemaVersion 1 runs only Upgrades[0]; one already at
        // SchemaVersion runs nothing.
        for (auto next = version; next < SchemaVersion; ++next) {
            connection.Exec(Upgrades.at(static_cast<std::size_t>(next)));
        }
        connection.Exec("UPDATE records_schema SET version = $1", {std::to_string(SchemaVersion)});
        // InTransaction keeps the work's result in a variable, so the work must return a value; a
        // void lambda would not compile.
        return true;
    });
}

TPgAddResult TPgRecordStore::Insert(TPgConnection& connection, const TPgIncoming& incoming, const TPgLimits& limits)
{
    const TRecord& record = incoming.Record;
    const std::string level = std::to_string(record.Level);
    const std::string steps = std::to_string(record.Steps);
    // Blocks match regardless of case. An empty address never matches an address block, because of
    // the `$1 <> ''` condition.
    const TPgResult blocked = connection.Exec(
        "SELECT EXISTS (SELECT 1 FROM record_blocks WHERE (kind = 'address' AND lower(value) = lower($1) AND $1 <> '')"
        " OR (kind = 'name' AND lower(value) = lower($2)))",
        {incoming.Address, record.Name});
    // EXISTS comes back as the text "t" or "f".
    if (blocked.Text(0, 0) == "t") {
        return {TPgVerdict::Blocked, {}, "records from this sender are not taken"};
    }
    // Duplicates are checked before the limits, so sending the same record again reports
    // AlreadyThere and is not refused as too fast or full.
    if (connection
            .Exec("SELECT 1 FROM records WHERE name = $1 AND level = $2 AND steps = $3 AND stamp = $4",
                  {record.Name, level, steps, record.Stamp})
            .Rows() > 0) {
        return {TPgVerdict::AlreadyThere, {}, {}};
    }
    // With no address known, the address limits are 0, so the address is neither rate-checked nor
    // counted toward a total.
    const bool knownAddress = !incoming.Address.empty();
    struct TSender {
        const char* Column;
        const std::string& Value;
        std::int32_t PerMinute;
        std::int32_t Rows;
        const char* Who;
    };
    const TSender senders[] = {
        {"address", incoming.Address, knownAddress ? limits.AddressPerMinute : 0, knownAddress ? limits.AddressRows : 0,
         "this address"},
        {"name", record.Name, limits.NamePerMinute, limits.NameRows, "this name"},
    };
    // Senders are checked in order, address then name, and the first one over its limit decides
    // the answer.
    for (const TSender& sender : senders) {
        if (sender.PerMinute <= 0) {
            continue;
        }
        if (const auto wait = OverPerMinute(connection, sender.Column, sender.Value, sender.PerMinute)) {
            return {TPgVerdict::TooFast, *wait,
                    std::string("too many records from ") + sender.Who + " in a minute; send again later"};
        }
    }
    // Totals are checked only after every per-minute check has passed. With AddressRows set to
    // 100, an address that already has 100 rows gets Full.
    for (const TSender& sender : senders) {
        const std::string count = std::string("SELECT count(*) FROM records WHERE ") + sender.Column + " = $1";
        if (sender.Rows > 0 && connection.Exec(count, {sender.Value}).Integer(0, 0) >= sender.Rows) {
            return {TPgVerdict::Full, {}, std::string("the site keeps no more records from ") + sender.Who};
        }
    }
    // ON CONFLICT covers a record with the same unique key inserted concurrently, which the sender
    // locks do not exclude when no limit applies. No row inserted is reported as AlreadyThere.
    if (connection
            .Exec("INSERT INTO records(name, level, steps, stamp, code, address) VALUES ($1, $2, $3, $4, $5, $6)"
                  " ON CONFLICT DO NOTHING",
                  {record.Name, level, steps, record.Stamp, std::to_string(record.Code), incoming.Address})
            .Affected() == 0) {
        return {TPgVerdict::AlreadyThere, {}, {}};
    }
    // The notification is delivered only if the transaction commits. Its payload is the level as
    // text, which listeners read as a number from 1 to 10.
    connection.Exec("SELECT pg_notify($1, $2)", {std::string(Channel), level});
    return {TPgVerdict::Stored, {}, {}};
}

TPgAddResult TPgRecordStore::Add(const TPgIncoming& incoming, const TPgLimits& limits)
{
    // A single record goes through the same locks and transaction as a batch.
    return AddAll({incoming}, limits).front();
}

std::vector<TPgAddResult> TPgRecordStore::AddAll(const std::vector<TPgIncoming>& incoming, const TPgLimits& limits)
{
    return InTransaction([&](TPgConnection& connection) {
        // Counting and adding for one address or name must not interleave
        // between servers, or two of them could each admit the last record
        // allowed. Locks taken in one order cannot deadlock each other. A
        // sender held to no limit is not counted, so needs no lock: behind
        // a proxy every record comes from one address.
        const bool addressCounted = limits.AddressPerMinute > 0 || limits.AddressRows > 0;
        const bool nameCounted = limits.NamePerMinute > 0 || limits.NameRows > 0;
        // A std::set both removes duplicate keys and sorts them, so every transaction takes its
        // locks in the same order.
        std::set<std::string> keys;
        for (const TPgIncoming& one : incoming) {
            if (addressCounted && !one.Address.empty()) {
                keys.insert("address:" + one.Address);
            }
            if (nameCounted) {
                keys.insert("name:" + one.Record.Name);
            }
        }
        for (const std::string& key : keys) {
            // Each key is hashed to a 64-bit lock id. Two different keys may share an id, which
            // only makes them wait on each other. The locks are released at COMMIT or ROLLBACK.
            connection.Exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {key});
        }
        std::vector<TPgAddResult> results;
        results.reserve(incoming.size());
        // Each record sees the rows inserted earlier in the same batch, so a batch counts against
        // its own limits.
        for (const TPgIncoming& one : incoming) {
            results.push_back(Insert(connection, one, limits));
        }
        return results;
    });
}

std::vector<TPgStoredRecord> TPgRecordStore::Best(std::int32_t level, std::int32_t count)
{
    return Reading([&](TPgConnection& connection) {
        // Read in ranking order along its index, each name kept at its first
        // (best) row. A few rows per place nearly always fill the ranking;
        // when names repeat more than that, read further.
        std::vector<TPgStoredRecord> best;
        // For a count of 10 the window is 64, then 256, then 1024; for a count of 100 it starts at
        // 400.
        for (std::int64_t window = std::max<std::int64_t>(64, std::int64_t{count} * 4);; window *= 4) {
            const TPgResult rows = connection.Exec(std::string("SELECT ") + Columns +
                                                       " FROM records WHERE level = $1"
                                                       " ORDER BY steps, received, id LIMIT $2",
                                                   {std::to_string(level), std::to_string(window)});
            // Each pass reads from the first row again, so the names seen and the result start
            // over.
            std::set<std::string> seen;
            best.clear();
            for (TPgStoredRecord& stored : ReadRecords(rows)) {
                // Rows come in ranking order, so the first row kept for a name is its best.
                if (static_cast<std::int32_t>(best.size()) < count && seen.insert(stored.Record.Name).second) {
                    best.push_back(std::move(stored));
                }
            }
            // Fewer rows than the window means every row of the level was read, so reading further
            // would add nothing.
            if (static_cast<std::int32_t>(best.size()) >= count || rows.Rows() < window) {
                return best;
            }
        }
    });
}

bool TPgRecordStore::IsHealthy()
{
    try {
        // Because Reading retries once, a single dropped idle connection does not report the store
        // as unhealthy.
        return Reading([&](TPgConnection& connection) {
            connection.Exec("SELECT 1");
            return true;
        });
    } catch (const EPgStore&) {
        return false;
    }
}

std::int64_t TPgRecordStore::CountSince(const char* column, const std::string& value, std::chrono::seconds window)
{
    return Reading([&](TPgConnection& connection) {
        // A window of 0 counts all of the sender's rows; 3600 counts only those from the last
        // hour.
        return connection
            .Exec(std::string("SELECT count(*) FROM records WHERE ") + column +
                      " = $1 AND ($2 = 0 OR received > clock_timestamp() - make_interval(secs => $2))",
                  {value, std::to_string(window.count())})
            .Integer(0, 0);
    });
}

std::int64_t TPgRecordStore::RecordsOfAddress(const std::string& address, std::chrono::seconds window)
{
    return CountSince("address", address, window);
}

std::int64_t TPgRecordStore::RecordsOfName(const std::string& name, std::chrono::seconds window)
{
    return CountSince("name", name, window);
}

std::vector<TPgStoredRecord> TPgRecordStore::List(const TPgFilter& filter, std::int32_t limit)
{
    std::vector<TPgParam> params = FilterParams(filter);
    // The limit goes in as $5, after the four filter parameters.
    params.emplace_back(std::to_string(limit));
    return Reading([&](TPgConnection& connection) {
        return ReadRecords(connection.Exec(std::string("SELECT ") + Columns + " FROM records WHERE " + Matching +
                                               " ORDER BY level, steps, received, id LIMIT $5",
                                           params));
    });
}

std::int64_t TPgRecordStore::Remove(const TPgFilter& filter)
{
    // An empty filter would set all four parameters to NULL, and Matching would then remove every
    // record.
    if (filter.IsEmpty()) {
        throw EPgStore("say which records to remove: a puzzle, a name, an address or ids");
    }
    return InTransaction([&](TPgConnection& connection) {
        const auto removed = connection.Exec(std::string("DELETE FROM records WHERE ") + Matching, FilterParams(filter))
                                 .Affected();
        if (removed > 0) {
            // A filter without a level announces 0, telling listeners that any puzzle may have
            // changed.
            connection.Exec("SELECT pg_notify($1, $2)",
                            {std::string(Channel), std::to_string(filter.Level.value_or(0))});
        }
        return removed;
    });
}

void TPgRecordStore::Block(TPgBlockKind kind, const std::string& value)
{
    if (value.empty()) {
        throw EPgStore(std::string("say which ") + KindText(kind) + " to block");
    }
    InTransaction([&](TPgConnection& connection) {
        // The unique index on kind and lower(value) makes blocking the same value again, in any
        // letter case, do nothing.
        connection.Exec("INSERT INTO record_blocks(kind, value) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                        {std::string(KindText(kind)), value});
        return true;
    });
}

bool TPgRecordStore::Unblock(TPgBlockKind kind, const std::string& value)
{
    return InTransaction([&](TPgConnection& connection) {
        const std::string kindText = KindText(kind);
        // Matches regardless of letter case; returns true only if a block was removed.
        return connection
                   .Exec("DELETE FROM record_blocks WHERE kind = $1 AND lower(value) = lower($2)", {kindText, value})
                   .Affected() > 0;
    });
}

std::vector<TPgBlock> TPgRecordStore::Blocks()
{
    return Reading([&](TPgConnection& connection) {
        const TPgResult rows = connection.Exec(
            "SELECT kind, value, to_char(since AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"
            " FROM record_blocks ORDER BY kind, value");
        std::vector<TPgBlock> blocks;
        for (int row = 0; row < rows.Rows(); ++row) {
            // Any kind text other than "address" is read as Name.
            blocks.push_back({rows.Text(row, 0) == "address" ? TPgBlockKind::Address : TPgBlockKind::Name,
                              rows.Text(row, 1), rows.Text(row, 2)});
        }
        return blocks;
    });
}

std::int64_t TPgRecordStore::Import(const std::vector<TPgStoredRecord>& records)
{
    return InTransaction([&](TPgConnection& connection) {
        std::int64_t added = 0;
        for (const TPgStoredRecord& stored : records) {
            const TRecord& record = stored.Record;
            // Keeps the given received time and address. The server parses Received as a
            // timestamptz. Records already present are skipped by the unique key, so running the
            // same import twice adds nothing the second time.
            added += connection
                         .Exec("INSERT INTO records(name, level, steps, stamp, code, received, address)"
                               " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING",
                               {record.Name, std::to_string(record.Level), std::to_string(record.Steps),
                                record.Stamp, std::to_string(record.Code), stored.Received, stored.Address})
                         .Affected();
        }
        if (added > 0) {
            // The imported records may span several puzzles, so a single announcement of 0 covers
            // them all.
            connection.Exec("SELECT pg_notify($1, '0')", {std::string(Channel)});
        }
        return added;
    });
}
