#pragma once
// The records kept in PostgreSQL, for several records servers over one
// database. The schema is created and brought up to date at open, under a
// lock, so servers starting together do not race. A record is acknowledged
// only after its commit is flushed on the database server; the limits per
// address and per name are counted in the database, so they hold across
// servers. Every change is announced on a channel, so each server can renew
// its cached pages as soon as any server changed the records.

#include "PgConnection.h"
#include "RecordForm.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A record as kept: what the player sent, and when and from where the
// records site received it.
struct TPgStoredRecord {
    std::int64_t Id = 0;
    TRecord Record;
    std::string Received; // UTC, "yyyy-mm-ddThh:mm:ss.ffffffZ"
    std::string Address;  // empty when not known
};

// What a server allows one client address and one name.
struct TPgLimits {
    std::int32_t PerMinute = 0;      // records admitted in any 60 seconds; 0: no limit
    std::int32_t RowsPerAddress = 0; // rows an address can hold; 0: no limit
    std::int32_t RowsPerName = 0;    // rows a name can hold; 0: no limit
};

enum class TPgVerdict {
    Stored,    // new, or better than what the name held on that puzzle
    NotBetter, // the name already holds as few steps on that puzzle
    Blocked,   // the address or the name is blocked
    TooFast,   // over the records per minute; see RetryAfter
    TooMany,   // the address or the name holds its ceiling of rows
};

struct TPgAddResult {
    TPgVerdict Verdict = TPgVerdict::Stored;
    std::chrono::seconds RetryAfter{0}; // for TooFast
};

// A record arriving from a client.
struct TPgIncoming {
    TRecord Record;
    std::string Address;
};

// Which records a moderator means; an unset field matches all.
struct TPgFilter {
    std::optional<std::int32_t> Level;
    std::optional<std::string> Name;
    std::optional<std::string> Address;
    bool IsEmpty() const { return !Level && !Name && !Address; }
};

enum class TPgBlockKind { Address, Name };

struct TPgBlock {
    TPgBlockKind Kind = TPgBlockKind::Address;
    std::string Value;
    std::string Since; // UTC
};

class TPgRecordStore {
public:
    // The channel every change is announced on; the payload is the puzzle
    // changed, or "0" when any may have.
    static constexpr const char* Channel = "morvask_records";
    // The layout this program writes; a database at a later one is refused.
    static constexpr int SchemaVersion = 1;

    // Opens `connections` connections (requests beyond that many at once
    // wait for one), creates or upgrades the schema; raises EPgUnavailable
    // or EPgStore. Refuses a database server that does not flush its commits.
    explicit TPgRecordStore(const std::string& address,
                            std::chrono::milliseconds deadline = std::chrono::seconds(5), int connections = 1);
    ~TPgRecordStore();
    TPgRecordStore(const TPgRecordStore&) = delete;
    TPgRecordStore& operator=(const TPgRecordStore&) = delete;

    // Each returns only after the commit is flushed on the database server;
    // all raise EPgUnavailable (nothing known kept: answer "try later") or
    // EPgStore.
    TPgAddResult Add(const TPgIncoming& incoming, const TPgLimits& limits = {});
    // In one transaction: all are decided, and kept or not, together.
    std::vector<TPgAddResult> AddAll(const std::vector<TPgIncoming>& incoming, const TPgLimits& limits = {});

    // The best `count` of one puzzle, one row per name: fewest steps, then
    // the earliest received.
    std::vector<TPgStoredRecord> Best(std::int32_t level, std::int32_t count);

    // True when the database answers now.
    bool IsHealthy();

    // Records admitted from an address or under a name since `window` ago
    // (refused ones not counted), and rows held now.
    std::int64_t AdmittedFromAddress(const std::string& address, std::chrono::seconds window);
    std::int64_t AdmittedForName(const std::string& name, std::chrono::seconds window);
    std::int64_t RowsOfAddress(const std::string& address);
    std::int64_t RowsOfName(const std::string& name);

    // Moderation. Remove refuses an empty filter, so that a slip cannot empty
    // the ranking; it returns the number of rows removed.
    std::vector<TPgStoredRecord> List(const TPgFilter& filter, std::int32_t limit = 1000);
    std::int64_t Remove(const TPgFilter& filter);
    void Block(TPgBlockKind kind, const std::string& value);
    // False when it was not blocked.
    bool Unblock(TPgBlockKind kind, const std::string& value);
    std::vector<TPgBlock> Blocks();

    // Puts records copied from elsewhere in one transaction, keeping their
    // time of receipt; per name and puzzle the best (fewest steps, then
    // earliest) wins, so copying twice changes nothing. Returns the rows
    // added or improved.
    std::int64_t Import(const std::vector<TPgStoredRecord>& records);

private:
    // One connection of the pool, handed back when it goes out of scope.
    struct TLease {
        explicit TLease(TPgRecordStore& owner);
        ~TLease();
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TPgRecordStore& store;
        TPgConnection* connection = nullptr;
    };

    void Upgrade();
    static void Begin(TPgConnection& connection);
    static TPgAddResult Insert(TPgConnection& connection, const TPgIncoming& incoming, const TPgLimits& limits);
    std::int64_t CountSince(const char* column, const std::string& value, std::chrono::seconds window);
    template <typename TWork> auto InTransaction(TWork work);
    template <typename TWork> auto Reading(TWork work);

    std::vector<std::unique_ptr<TPgConnection>> pool;
    std::vector<TPgConnection*> idle;
    std::mutex poolMutex;
    std::condition_variable poolFreed;
};
