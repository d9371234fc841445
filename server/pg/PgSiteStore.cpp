/*
 * Adapts the PostgreSQL record store to the site's TRecordStore interface: each call turns the
 * site's records, filters and block kinds into the store's types, runs the store call through
 * Translated so database failures reach callers as the site's exceptions, and turns the results
 * back. The constructor opens the store first and then a listener on the store's channel. Each
 * notification raises a flag that ChangedElsewhere consumes and calls the callback set by
 * WhenChanged. Backup and Restore always throw.
 */
#include "PgSiteStore.h"

#include <algorithm>
#include <limits>

namespace {

// The site's callers know ERecordStore alone; "try later" stays apart.
template <typename TWork> auto Translated(TWork work)
{
    // The work's result is returned unchanged; only these two exception types are translated, and
    // any other exception passes through as thrown.
    try {
        return work();
    } catch (const EPgUnavailable& failure) {
        throw ERecordStoreUnavailable(failure.what());
    } catch (const EPgStore& failure) {
        throw ERecordStore(failure.what());
    }
}

TPgFilter FilterOf(const TRecordFilter& filter)
{
    TPgFilter pg;
    // A level of 0 in the site's filter means no level criterion; any other value must match.
    if (filter.Level != 0) {
        pg.Level = filter.Level;
    }
    pg.Name = filter.Name;
    pg.Address = filter.Address;
    pg.Ids = filter.Ids;
    return pg;
}

TPgBlockKind KindOf(TBlockKind kind) { return kind == TBlockKind::Address ? TPgBlockKind::Address : TPgBlockKind::Name; }

TRecord RecordOf(const TPgStoredRecord& stored)
{
    // The site's record carries its address itself, so the stored address replaces whatever the
    // kept record held.
    TRecord record = stored.Record;
    record.Address = stored.Address;
    return record;
}

} // namespace

TPgSiteStore::TPgSiteStore(const std::string& address, const TStoreLimits& storeLimits, int connections,
                           std::function<void(const std::string&)> failed, std::chrono::milliseconds deadline)
    : limits{storeLimits.AddressPerMinute, storeLimits.NamePerMinute, storeLimits.AddressRows, storeLimits.NameRows},
      concurrency(static_cast<unsigned>(std::max(1, connections)))
{
    // The store is opened before the listener, so if the database cannot be reached or refuses,
    // construction fails before any listener starts.
    store = Translated([&] { return std::make_unique<TPgRecordStore>(address, deadline, connections); });
    // While the database is away the listener tries again every few
    // seconds; the log hears of it once, not at every try.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    // Both callbacks share `reported`: a notification shows the database is back and clears it, so
    // the next loss is reported once again; failures between are reported only when the flag turns
    // from false to true.
    listener = std::make_unique<TPgListener>(
        address, TPgRecordStore::Channel,
        [this, reported](std::int32_t) {
            reported->store(false);
            Heard();
        },
        [failed = std::move(failed), reported](const std::string& what) {
            if (failed && !reported->exchange(true)) {
                failed(what);
            }
        });
}

TPgSiteStore::~TPgSiteStore()
{
    // Stopped first, so no notification calls Heard while the members it touches are being
    // destroyed.
    listener.reset();
}

void TPgSiteStore::Heard()
{
    // Set before the callback runs, so a callback that asks ChangedElsewhere finds it true.
    changed = true;
    // The lock keeps WhenChanged from replacing onHeard while the listener's thread is calling it.
    const std::lock_guard lock(heardMutex);
    if (onHeard) {
        onHeard();
    }
}

bool TPgSiteStore::ChangedElsewhere()
{
    // Clearing as it reads means several notifications between two calls are reported as one true.
    return changed.exchange(false);
}

void TPgSiteStore::WhenChanged(std::function<void()> heard)
{
    const std::lock_guard lock(heardMutex);
    onHeard = std::move(heard);
}

std::vector<TAddResult> TPgSiteStore::AddAll(const std::vector<TRecord>& records)
{
    std::vector<TPgIncoming> incoming;
    incoming.reserve(records.size());
    for (const TRecord& record : records) {
        incoming.push_back({record, record.Address});
    }
    // The whole batch goes to the store in one transaction; if the store throws, no result is
    // returned.
    const auto added = Translated([&] { return store->AddAll(incoming, limits); });
    std::vector<TAddResult> results;
    results.reserve(added.size());
    for (const TPgAddResult& one : added) {
        using TOutcome = TAddResult::TOutcome;
        // Stored stays only as the value for a verdict outside the cases listed.
        TOutcome outcome = TOutcome::Stored;
        switch (one.Verdict) {
        case TPgVerdict::Stored: outcome = TOutcome::Stored; break;
        case TPgVerdict::AlreadyThere: outcome = TOutcome::AlreadyThere; break;
        case TPgVerdict::TooFast: outcome = TOutcome::TooFast; break;
        case TPgVerdict::Full: outcome = TOutcome::Full; break;
        case TPgVerdict::Blocked: outcome = TOutcome::Blocked; break;
        }
        results.push_back({outcome, one.RetryAfter, one.Reason});
    }
    return results;
}

std::vector<TRecord> TPgSiteStore::Best(std::int32_t level, std::int32_t count)
{
    std::vector<TRecord> best;
    for (const TPgStoredRecord& stored : Translated([&] { return store->Best(level, count); })) {
        best.push_back(RecordOf(stored));
    }
    return best;
}

std::vector<TStoredRecord> TPgSiteStore::List(const TRecordFilter& filter)
{
    std::vector<TStoredRecord> listed;
    for (const TPgStoredRecord& stored :
         Translated([&] { return store->List(FilterOf(filter), std::numeric_limits<std::int32_t>::max()); })) {
        listed.push_back({stored.Id, RecordOf(stored), stored.Received});
    }
    return listed;
}

std::size_t TPgSiteStore::Remove(const TRecordFilter& filter)
{
    return static_cast<std::size_t>(Translated([&] { return store->Remove(FilterOf(filter)); }));
}

void TPgSiteStore::Block(TBlockKind kind, const std::string& value)
{
    Translated([&] {
        store->Block(KindOf(kind), value);
        // The value only gives Translated something to return; it is discarded.
        return true;
    });
}

bool TPgSiteStore::Unblock(TBlockKind kind, const std::string& value)
{
    return Translated([&] { return store->Unblock(KindOf(kind), value); });
}

std::vector<std::pair<TBlockKind, std::string>> TPgSiteStore::Blocked()
{
    std::vector<std::pair<TBlockKind, std::string>> blocked;
    for (const TPgBlock& block : Translated([&] { return store->Blocks(); })) {
        blocked.emplace_back(block.Kind == TPgBlockKind::Address ? TBlockKind::Address : TBlockKind::Name,
                             block.Value);
    }
    return blocked;
}

void TPgSiteStore::Backup(const std::string&)
{
    // Always throws, naming the database's own tools.
    throw ERecordStore("the records are in PostgreSQL: back them up with pg_dump (say, pg_dump -Fc -f FILE DATABASE)");
}

void TPgSiteStore::Restore(const std::string&)
{
    throw ERecordStore("the records are in PostgreSQL: restore them with pg_restore (say, pg_restore -c -d DATABASE FILE)");
}
