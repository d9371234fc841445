#pragma once
// The records kept by the site, behind one interface so that another
// database can stand in for the embedded file. Every rule that decides
// whether a checked record is kept (limits, blocks, the ranking's order)
// lives in the store, so that it holds for every server sharing one.

#include "RecordForm.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class ERecordStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database cannot be reached for now (stopped, restarting, no answer in
// time); nothing asked for in the failing call was kept. Worth trying again
// in a moment, unlike any other ERecordStore.
class ERecordStoreUnavailable : public ERecordStore {
public:
    using ERecordStore::ERecordStore;
};

// How much one sender may store. 0 leaves a limit off.
struct TStoreLimits {
    std::int32_t AddressPerMinute = 30; // a shared address (a school, a café) holds several players
    std::int32_t NamePerMinute = 6;     // more wins a minute than anyone plays
    std::int32_t AddressRows = 2000;
    std::int32_t NameRows = 200;
};

// What became of one record offered to the store.
struct TAddResult {
    enum class TOutcome { Stored, AlreadyThere, TooFast, Full, Blocked };
    TOutcome Outcome = TOutcome::Stored;
    std::chrono::seconds RetryAfter{0}; // TooFast: when a record will be taken again
    std::string Reason;                 // for the sender, when not kept
};

struct TStoredRecord {
    std::int64_t Id = 0;
    TRecord Record;
    std::string Received; // the server's UTC time of receipt, ISO 8601
};

// Records chosen for moderation; every criterion given must hold.
struct TRecordFilter {
    std::int32_t Level = 0; // 0: any puzzle
    std::optional<std::string> Name;
    std::optional<std::string> Address;
    std::vector<std::int64_t> Ids;
    bool Empty() const { return Level == 0 && !Name && !Address && Ids.empty(); }
};

enum class TBlockKind { Address, Name };

class TRecordStore {
public:
    virtual ~TRecordStore() = default;

    // Offers checked records in one transaction, each against the limits and
    // blocks as they stand with the records before it; returns only after
    // the commit is durable. The same name, level, steps and stamp are kept
    // once. Raises ERecordStore, and then none is kept.
    virtual std::vector<TAddResult> AddAll(const std::vector<TRecord>& records) = 0;
    TAddResult Add(const TRecord& record) { return AddAll({record}).front(); }

    // True when what was committed will be read by the next start; where it
    // is not, the store may mend that itself, and says so only when it
    // cannot. Unable to tell counts as not durable.
    virtual bool Durable() = 0;

    // True when something else (moderation, another server) changed the
    // records since the last call.
    virtual bool ChangedElsewhere() = 0;

    // A store that hears of changes made elsewhere as they happen calls
    // `heard` (from a thread of its own) each time, so that the reader need
    // not wait for its next look at ChangedElsewhere(); empty stops the
    // calls, and once this returns the former one is not called again.
    virtual void WhenChanged(std::function<void()> heard) { (void)heard; }

    // How many AddAll calls may usefully run at once, each on its own
    // connection; a store writing one file takes them one at a time.
    virtual unsigned Concurrency() const { return 1; }

    // The best `count` players of one puzzle, each by their best record:
    // fewest steps, then the earliest received by the server.
    virtual std::vector<TRecord> Best(std::int32_t level, std::int32_t count) = 0;

    // Moderation.
    virtual std::vector<TStoredRecord> List(const TRecordFilter& filter) = 0;
    virtual std::size_t Remove(const TRecordFilter& filter) = 0; // refuses an empty filter
    virtual void Block(TBlockKind kind, const std::string& value) = 0;
    virtual bool Unblock(TBlockKind kind, const std::string& value) = 0;
    virtual std::vector<std::pair<TBlockKind, std::string>> Blocked() = 0;
    virtual void Backup(const std::string& path) = 0;  // a consistent copy while serving
    virtual void Restore(const std::string& path) = 0; // replaces every record and block
};

// The embedded default: one SQLite file in WAL mode, every commit synced.
class TSqliteRecordStore final : public TRecordStore {
public:
    // Opens or creates the file and its tables; raises ERecordStore.
    explicit TSqliteRecordStore(const std::string& path, const TStoreLimits& limits = {});
    ~TSqliteRecordStore() override;
    TSqliteRecordStore(const TSqliteRecordStore&) = delete;
    TSqliteRecordStore& operator=(const TSqliteRecordStore&) = delete;

    std::vector<TAddResult> AddAll(const std::vector<TRecord>& records) override;
    bool Durable() override;
    bool ChangedElsewhere() override;
    std::vector<TRecord> Best(std::int32_t level, std::int32_t count) override;
    std::vector<TStoredRecord> List(const TRecordFilter& filter) override;
    std::size_t Remove(const TRecordFilter& filter) override;
    void Block(TBlockKind kind, const std::string& value) override;
    bool Unblock(TBlockKind kind, const std::string& value) override;
    std::vector<std::pair<TBlockKind, std::string>> Blocked() override;
    void Backup(const std::string& path) override;
    void Restore(const std::string& path) override;

private:
    TAddResult Insert(const TRecord& record, const std::string& received);
    sqlite3_stmt* Prepare(const char* sql);
    void Execute(const char* sql);
    std::string QueryText(const char* sql);
    void NoteWriteAheadLog();
    [[noreturn]] void Fail(const std::string& what);

    std::mutex mutex;
    std::string path;
    TStoreLimits limits;
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* ranked = nullptr;
    sqlite3_stmt* blocked = nullptr;
    sqlite3_stmt* addressRecent = nullptr;
    sqlite3_stmt* nameRecent = nullptr;
    sqlite3_stmt* known = nullptr;
    std::int64_t dataVersion = -1;
    // The write-ahead log this connection writes, as it was when opened.
    std::uint64_t walDevice = 0;
    std::uint64_t walInode = 0;
    bool walLost = false;
};
