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

// A record as kept: what the player sent, and when and from where a records
// server received it.
struct TPgStoredRecord {
    std::int64_t Id = 0;
    TRecord Record;
    std::string Received; // UTC, "yyyy-mm-ddThh:mm:ss.ffffffZ"
    std::string Address;  // empty when not known
};

// How much one sender may store, counted over the records every server
// stored. 0 leaves a limit off; records of no known address are held to the
// name's limits only.
struct TPgLimits {
    std::int32_t AddressPerMinute = 0;
    std::int32_t NamePerMinute = 0;
    std::int32_t AddressRows = 0;
    std::int32_t NameRows = 0;
};

enum class TPgVerdict {
    Stored,
    AlreadyThere, // the same name, puzzle, steps and stamp are kept once
    TooFast,      // over a limit per minute; see RetryAfter
    Full,         // the address or the name holds its ceiling of records
    Blocked,      // the address or the name is blocked
};

struct TPgAddResult {
    TPgVerdict Verdict = TPgVerdict::Stored;
    std::chrono::seconds RetryAfter{0}; // TooFast: when a record will be taken again
    std::string Reason;                 // for the sender, when not kept
};

// A record arriving from a client.
struct TPgIncoming {
    TRecord Record;
    std::string Address;
};

// Which records a moderator means; every criterion given must hold.
struct TPgFilter {
    std::optional<std::int32_t> Level;
    std::optional<std::string> Name;
    std::optional<std::string> Address;
    std::vector<std::int64_t> Ids;
    bool IsEmpty() const { return !Level && !Name && !Address && Ids.empty(); }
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
    // In one transaction: each is held to the limits and blocks as they
    // stand with the records before it, and all are kept or none.
    std::vector<TPgAddResult> AddAll(const std::vector<TPgIncoming>& incoming, const TPgLimits& limits = {});

    // The best `count` players of one puzzle, each once by their best
    // record: fewest steps, then the earliest received by any server.
    std::vector<TPgStoredRecord> Best(std::int32_t level, std::int32_t count);

    // True when the database answers now.
    bool IsHealthy();

    // Records stored from an address or under a name within the last
    // `window`; a zero window counts all they hold.
    std::int64_t RecordsOfAddress(const std::string& address, std::chrono::seconds window = {});
    std::int64_t RecordsOfName(const std::string& name, std::chrono::seconds window = {});

    // Moderation. Remove refuses an empty filter, so that a slip cannot empty
    // the ranking; it returns the number of records removed. Blocks match
    // regardless of case; an empty value is refused.
    std::vector<TPgStoredRecord> List(const TPgFilter& filter, std::int32_t limit = 1000);
    std::int64_t Remove(const TPgFilter& filter);
    void Block(TPgBlockKind kind, const std::string& value);
    // False when it was not blocked.
    bool Unblock(TPgBlockKind kind, const std::string& value);
    std::vector<TPgBlock> Blocks();

    // Puts records copied from elsewhere in one transaction, keeping their
    // time of receipt and address; a record already kept is not added
    // again, so copying twice changes nothing. Returns the records added.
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
