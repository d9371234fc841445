// The PostgreSQL store when its database goes away: a crash while records
// arrive, a server that would not keep its commits. Each test runs a cluster
// of its own, since stopping the shared one would break the tests beside it.

#include "Backstop.h"
#include "PgListener.h"
#include "PgRecordStore.h"
#include "PgTestSupport.h"

#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class PgFaults : public ::testing::Test {
protected:
    void SetUp() override { MORVASK_NEED_PG(); }

    TBackstop backstop{120s, "a PostgreSQL fault test"};
};

TEST_F(PgFaults, CrashWhileAddingLosesNoAcknowledgedRecordAndReconnects)
{
    // The server's own default would acknowledge before the flush, and its
    // log writer would flush only every ten seconds: only the store's own
    // insistence on a flushed commit keeps what it acknowledged.
    TPgCluster cluster({"-c", "synchronous_commit=off", "-c", "wal_writer_delay=10000"});
    cluster.Start();
    TPgRecordStore store(cluster.Address(), 1s);

    std::atomic<int> heardAfterRestart{0};
    std::atomic<bool> restarted{false};
    std::vector<std::string> listenerFailures;
    std::mutex failuresMutex;
    TPgListener listener(
        cluster.Address(), TPgRecordStore::Channel,
        [&](std::int32_t) {
            if (restarted) {
                ++heardAfterRestart;
            }
        },
        [&](const std::string& failure) {
            const std::lock_guard lock(failuresMutex);
            listenerFailures.push_back(failure);
        });

    std::mutex mutex;
    std::vector<std::string> acknowledged;
    int refused = 0;
    int acknowledgedAfterRestart = 0;
    std::string firstRefusal;
    std::atomic<bool> stop{false};
    std::thread adding([&] {
        for (int i = 0; !stop; ++i) {
            const std::string name = "r" + std::to_string(i);
            try {
                const auto result = store.Add({MakeRecord(name, 1 + i % 10, 100, "20240315101500", 1), "192.0.2.1"});
                const std::lock_guard lock(mutex);
                if (result.Verdict == TPgVerdict::Stored) {
                    acknowledged.push_back(name);
                    acknowledgedAfterRestart += restarted ? 1 : 0;
                }
            } catch (const EPgUnavailable& failure) {
                const std::lock_guard lock(mutex);
                if (refused++ == 0) {
                    firstRefusal = failure.what();
                }
                std::this_thread::sleep_for(20ms);
            }
        }
    });
    const auto waitUntil = [&](auto done, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
        return done();
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::lock_guard lock(mutex);
            return acknowledged.size() >= 20;
        },
        10s));
    cluster.Stop("immediate");
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::lock_guard lock(mutex);
            return refused >= 3;
        },
        10s));
    restarted = true;
    cluster.Start();
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::lock_guard lock(mutex);
            return acknowledgedAfterRestart >= 20;
        },
        20s))
        << "the store did not serve again after the database came back";
    stop = true;
    adding.join();

    // The listener reconnected and heard at least the "anything changed"
    // that follows its own reconnection.
    EXPECT_TRUE(waitUntil([&] { return heardAfterRestart > 0; }, 5s));
    EXPECT_FALSE(firstRefusal.empty());
    {
        const std::lock_guard lock(failuresMutex);
        EXPECT_FALSE(listenerFailures.empty());
    }

    // A second crash, then everything acknowledged must be there.
    cluster.Stop("immediate");
    cluster.Start();
    TPgRecordStore reader(cluster.Address());
    std::set<std::string> kept;
    for (const auto& stored : reader.List({}, 1000000)) {
        kept.insert(stored.Record.Name);
    }
    std::vector<std::string> lost;
    for (const auto& name : acknowledged) {
        if (kept.count(name) == 0) {
            lost.push_back(name);
        }
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << acknowledged.size()
                              << " acknowledged records lost, the first " << lost.front();
    EXPECT_TRUE(store.IsHealthy());
}

TEST_F(PgFaults, RefusesADatabaseThatDoesNotFlushAndReportsAStoppedOne)
{
    TPgCluster cluster;
    cluster.Start({"-c", "fsync=off"});
    try {
        TPgRecordStore store(cluster.Address());
        ADD_FAILURE() << "a database running without fsync was taken";
    } catch (const EPgUnavailable& failure) {
        ADD_FAILURE() << "refused as unreachable: " << failure.what();
    } catch (const EPgStore& failure) {
        EXPECT_NE(std::string(failure.what()).find("fsync"), std::string::npos) << failure.what();
    }
    cluster.Stop("fast");

    cluster.Start();
    TPgRecordStore store(cluster.Address(), 1s);
    EXPECT_TRUE(store.IsHealthy());
    cluster.Stop("fast");
    // Stopped and not coming back: every call says so at once, none hangs.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.IsHealthy());
    EXPECT_THROW(store.Add({MakeRecord("x", 1, 10, "20240315101500", 1), ""}), EPgUnavailable);
    EXPECT_THROW(store.Best(1, 10), EPgUnavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    // Back again: served without a new store.
    cluster.Start();
    EXPECT_EQ(store.Add({MakeRecord("x", 1, 10, "20240315101500", 1), ""}).Verdict, TPgVerdict::Stored);
    EXPECT_EQ(store.Best(1, 10).size(), 1U);
}

} // namespace
