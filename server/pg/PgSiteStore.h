#pragma once
// The records server's store over PostgreSQL: the site's interface on the
// shared database, with a listener that hears every server's changes so the
// cached pages are renewed as soon as any server stored or removed records.

#include "PgListener.h"
#include "PgRecordStore.h"
#include "RecordStore.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TPgSiteStore final : public TRecordStore {
public:
    // `address` is a libpq URI or connection text, empty for the PG*
    // environment. Raises ERecordStoreUnavailable when the database cannot
    // be reached, ERecordStore when it refuses. `failed` hears the
    // listener's failures, once each time it loses the database.
    TPgSiteStore(const std::string& address, const TStoreLimits& limits, int connections = 4,
                 std::function<void(const std::string&)> failed = {},
                 std::chrono::milliseconds deadline = std::chrono::seconds(5));
    ~TPgSiteStore() override;
    TPgSiteStore(const TPgSiteStore&) = delete;
    TPgSiteStore& operator=(const TPgSiteStore&) = delete;

    std::vector<TAddResult> AddAll(const std::vector<TRecord>& records) override;
    // Every commit waits for the database server's flush.
    bool Durable() override { return true; }
    bool ChangedElsewhere() override;
    void WhenChanged(std::function<void()> heard) override;
    unsigned Concurrency() const override { return concurrency; }
    std::vector<TRecord> Best(std::int32_t level, std::int32_t count) override;
    std::vector<TStoredRecord> List(const TRecordFilter& filter) override;
    std::size_t Remove(const TRecordFilter& filter) override;
    void Block(TBlockKind kind, const std::string& value) override;
    bool Unblock(TBlockKind kind, const std::string& value) override;
    std::vector<std::pair<TBlockKind, std::string>> Blocked() override;
    // The database is copied and restored with its own tools; refused here.
    void Backup(const std::string& path) override;
    void Restore(const std::string& path) override;

private:
    void Heard();

    TPgLimits limits;
    unsigned concurrency = 1;
    std::unique_ptr<TPgRecordStore> store;
    std::atomic<bool> changed{false};
    std::mutex heardMutex;
    std::function<void()> onHeard;
    std::unique_ptr<TPgListener> listener; // last: its thread stops before the rest goes
};
