// The PostgreSQL records store against a real server: ranking, batches,
// limits across servers, moderation, the schema's versions, and the
// announcements that renew every server's pages.

#include "Backstop.h"
#include "PgListener.h"
#include "PgRecordStore.h"
#include "PgTestSupport.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <condition_variable>
#include <netinet/in.h>
#include <sys/socket.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The code is level * 1000 + steps, so Alice at puzzle 3 with 47 steps carries 3047, which the
// ranking test reads back to prove the stored row is the one it sent. Address and stamp default to
// a fixed documentation address and a 2024 stamp.
TPgIncoming Incoming(const std::string& name, std::int32_t level, std::int32_t steps,
                     const std::string& address = "192.0.2.1", const std::string& stamp = "20240315101500")
{
    // The code is not checked by the store; a distinct one shows it is kept.
    return {MakeRecord(name, level, steps, stamp, level * 1000 + steps), address};
}

// Renders each record as "Name:Steps" in the order the store returned them, so comparing these
// vectors checks the order as well as the contents; an empty input gives an empty vector.
std::vector<std::string> Names(const std::vector<TPgStoredRecord>& records)
{
    std::vector<std::string> names;
    for (const auto& stored : records) {
        names.push_back(stored.Record.Name + ":" + std::to_string(stored.Record.Steps));
    }
    return names;
}

// Each test gets a database of its own and one store opened on it, so counts, limits and blocks
// never leak from one test into the next.
class PgStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        MORVASK_NEED_PG();
        database = std::make_unique<TPgTestDatabase>();
        store = std::make_unique<TPgRecordStore>(database->Address());
    }
    void TearDown() override
    {
        // The store goes before the database it is connected to; the member order would destroy
        // them in this order too, but resetting here states it.
        store.reset();
        database.reset();
    }

    TBackstop backstop{60s, "a PostgreSQL store test"};
    std::unique_ptr<TPgTestDatabase> database;
    std::unique_ptr<TPgRecordStore> store;
};

// Walks the steps in order and traces the ranking: Alice keeps 50, 52 and 47 and ranks by 47; Bob,
// Carol and Erin tie at 48 and are ordered by when the server received them (steps 1, 4 and 8),
// not by their stamps or their first records.
TEST_F(PgStore, RanksEachNameOnceByStepsThenServerReceipt)
{
    struct TStep {
        TPgIncoming Sent;
        TPgVerdict Expected;
    };
    // Carol's stamp claims the year 2000: the client's time must not put her
    // before Bob, who reached 48 earlier.
    const std::vector<TStep> steps = {
        {Incoming("Alice", 3, 50), TPgVerdict::Stored},
        {Incoming("Bob", 3, 48), TPgVerdict::Stored},
        {Incoming("Alice", 3, 50), TPgVerdict::AlreadyThere},
        {Incoming("Alice", 3, 52), TPgVerdict::Stored},
        {Incoming("Carol", 3, 48, "192.0.2.1", "20000101000000"), TPgVerdict::Stored},
        {Incoming("Dave", 4, 10), TPgVerdict::Stored},
        {Incoming("Erin", 3, 60), TPgVerdict::Stored},
        {Incoming("Alice", 3, 47), TPgVerdict::Stored},
        {Incoming("Erin", 3, 48), TPgVerdict::Stored},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The step index in the message tells which of the nine sends went wrong.
        EXPECT_EQ(store->Add(steps[i].Sent).Verdict, steps[i].Expected) << "step " << i;
    }
    // Erin's 48 arrived after Carol's, although Erin's first record is older.
    EXPECT_EQ(Names(store->Best(3, 10)),
              (std::vector<std::string>{"Alice:47", "Bob:48", "Carol:48", "Erin:48"}));
    // A limit of two cuts the list after Bob, the first of the three tied at 48.
    EXPECT_EQ(Names(store->Best(3, 2)), (std::vector<std::string>{"Alice:47", "Bob:48"}));
    EXPECT_EQ(Names(store->Best(4, 10)), (std::vector<std::string>{"Dave:10"}));
    // A puzzle nobody has played gives an empty ranking, not an error.
    EXPECT_TRUE(store->Best(5, 10).empty());
    // Every record is kept; the ranking shows each name once.
    EXPECT_EQ(store->RecordsOfName("Alice"), 3);

    // The top of puzzle 3 is Alice's 47, so every field it shows must be the one that record was
    // sent with.
    const auto best = store->Best(3, 1).at(0);
    EXPECT_EQ(best.Record.Level, 3);
    EXPECT_EQ(best.Record.Stamp, "20240315101500");
    EXPECT_EQ(best.Record.Code, 3047);
    EXPECT_EQ(best.Address, "192.0.2.1");
    // Receipt times come back as UTC with six fractional digits, for example
    // 2024-03-15T10:15:00.123456Z.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z$")
                    .match(QString::fromStdString(best.Received))
                    .hasMatch())
        << best.Received;

    // One name holding the whole top of the ranking many times over still
    // takes one place, and the places after it are filled.
    std::vector<TPgIncoming> flood;
    // 300 records whose steps cycle through 1 to 40; each has its own stamp, so records with equal
    // steps (i and i + 40) are still distinct rather than AlreadyThere.
    for (int i = 0; i < 300; ++i) {
        flood.push_back(Incoming("Flood", 3, 1 + i % 40, "192.0.2.1", std::to_string(20240315100000 + i)));
    }
    // The verdicts are ignored here; only the ranking that follows matters.
    store->AddAll(flood);
    // Flood's best, 1 step, beats Alice's 47, yet Flood takes only the first place and Alice and
    // Bob follow.
    EXPECT_EQ(Names(store->Best(3, 3)), (std::vector<std::string>{"Flood:1", "Alice:47", "Bob:48"}));
    EXPECT_EQ(Names(store->Best(3, 10)),
              (std::vector<std::string>{"Flood:1", "Alice:47", "Bob:48", "Carol:48", "Erin:48"}));
}

TEST_F(PgStore, KeepsNamesByteForByte)
{
    // Names differ only in bytes a careless comparison folds together.
    const std::vector<std::string> names = {"Zoë", "Zoe", "zoe", "Zoe ", "O'Brien; DROP TABLE records", "名前"};
    for (const auto& name : names) {
        EXPECT_EQ(store->Add(Incoming(name, 2, 30)).Verdict, TPgVerdict::Stored) << name;
    }
    std::set<std::string> kept;
    // Six names fit well inside the limit of ten, so every one of them must come back.
    for (const auto& stored : store->Best(2, 10)) {
        kept.insert(stored.Record.Name);
    }
    // Equal sets mean none of the six was folded into another or lost; a case-insensitive or
    // trimming comparison would merge Zoe, zoe and "Zoe ".
    EXPECT_EQ(kept, std::set<std::string>(names.begin(), names.end()));
}

TEST_F(PgStore, AddsABatchWhollyOrNotAtAll)
{
    // The third Ann is the same as the first in the same batch, so the batch already sees its own
    // earlier rows and answers AlreadyThere; her 19 is a new, better record.
    const auto verdicts = store->AddAll({Incoming("Ann", 1, 20), Incoming("Ben", 1, 21), Incoming("Ann", 1, 20),
                                         Incoming("Ann", 1, 19)});
    std::vector<TPgVerdict> got;
    for (const auto& one : verdicts) {
        got.push_back(one.Verdict);
    }
    EXPECT_EQ(got, (std::vector<TPgVerdict>{TPgVerdict::Stored, TPgVerdict::Stored, TPgVerdict::AlreadyThere,
                                            TPgVerdict::Stored}));
    // Ann ranks by her 19; her 20 is kept but not shown.
    EXPECT_EQ(Names(store->Best(1, 10)), (std::vector<std::string>{"Ann:19", "Ben:21"}));

    // Puzzle 11 does not exist: the database refuses it, and the good
    // records before it in the batch go with it.
    EXPECT_THROW(store->AddAll({Incoming("Cid", 1, 5), Incoming("Dee", 11, 5)}), EPgStore);
    // The ranking is exactly as before the failed batch.
    EXPECT_EQ(Names(store->Best(1, 10)), (std::vector<std::string>{"Ann:19", "Ben:21"}));
    // The store goes on after the refusal.
    EXPECT_EQ(store->Add(Incoming("Cid", 1, 5)).Verdict, TPgVerdict::Stored);
}

TEST_F(PgStore, LimitsHoldAcrossServers)
{
    // A second store on the same database stands in for a second server; the two share no state
    // but the database.
    TPgRecordStore other(database->Address());
    TPgRecordStore* servers[] = {store.get(), &other};
    // As the cases below expect: the first two numbers cap an address and a name per minute, the
    // last two cap them in total, and zero sets no cap.
    const TPgLimits perMinute{3, 3, 0, 0};
    const TPgLimits address2{0, 0, 2, 0};
    const TPgLimits name2{0, 0, 0, 2};
    struct TCase {
        TPgIncoming Sent;
        TPgLimits Limits;
        TPgVerdict Expected;
    };
    // Alternating between the two servers: the counts are the database's.
    const std::vector<TCase> cases = {
        {Incoming("a1", 1, 10, "10.0.0.1"), perMinute, TPgVerdict::Stored},
        {Incoming("a1", 1, 9, "10.0.0.1"), perMinute, TPgVerdict::Stored},
        {Incoming("a2", 2, 10, "10.0.0.1"), perMinute, TPgVerdict::Stored},
        {Incoming("a3", 3, 10, "10.0.0.1"), perMinute, TPgVerdict::TooFast}, // the address's fourth in a minute
        {Incoming("a1", 1, 10, "10.0.0.1"), perMinute, TPgVerdict::AlreadyThere}, // a resend is no new record
        {Incoming("n", 1, 50, "10.0.0.3"), perMinute, TPgVerdict::Stored},
        {Incoming("n", 2, 50, "10.0.0.4"), perMinute, TPgVerdict::Stored},
        {Incoming("n", 3, 50, "10.0.0.5"), perMinute, TPgVerdict::Stored},
        {Incoming("n", 4, 50, "10.0.0.6"), perMinute, TPgVerdict::TooFast}, // the name's fourth, from any address
        // No known address: held to the name's limits alone.
        {Incoming("u1", 1, 50, ""), perMinute, TPgVerdict::Stored},
        {Incoming("u2", 1, 50, ""), perMinute, TPgVerdict::Stored},
        {Incoming("u3", 1, 50, ""), perMinute, TPgVerdict::Stored},
        {Incoming("u4", 1, 50, ""), perMinute, TPgVerdict::Stored},
        {Incoming("b1", 1, 10, "10.0.0.2"), address2, TPgVerdict::Stored},
        {Incoming("b2", 2, 10, "10.0.0.2"), address2, TPgVerdict::Stored},
        {Incoming("b3", 3, 10, "10.0.0.2"), address2, TPgVerdict::Full},
        {Incoming("c", 1, 10, "10.0.1.1"), name2, TPgVerdict::Stored},
        {Incoming("c", 2, 10, "10.0.1.2"), name2, TPgVerdict::Stored},
        {Incoming("c", 3, 10, "10.0.1.3"), name2, TPgVerdict::Full},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Even cases go to the fixture's store and odd ones to the other, so each count must
        // include rows the other server wrote.
        const auto result = servers[i % 2]->Add(cases[i].Sent, cases[i].Limits);
        EXPECT_EQ(result.Verdict, cases[i].Expected) << "case " << i;
        // A TooFast answer says when to retry, in whole seconds between 1 and 60.
        if (result.Verdict == TPgVerdict::TooFast) {
            EXPECT_GE(result.RetryAfter.count(), 1) << "case " << i;
            EXPECT_LE(result.RetryAfter.count(), 60) << "case " << i;
        }
        // A reason is given exactly when the record was not taken.
        EXPECT_EQ(result.Reason.empty(),
                  result.Verdict == TPgVerdict::Stored || result.Verdict == TPgVerdict::AlreadyThere)
            << "case " << i;
    }
    EXPECT_EQ(store->RecordsOfAddress("10.0.0.1", 60s), 3);
    EXPECT_EQ(other.RecordsOfName("n", 60s), 3);
    // With no window given, every stored record of the address counts: b1 and b2.
    EXPECT_EQ(store->RecordsOfAddress("10.0.0.2"), 2);
    EXPECT_EQ(other.RecordsOfName("c"), 2);
}

TEST_F(PgStore, TheMinuteIsCountedOnTheDatabaseClock)
{
    // Rows go in through a plain connection, past the store and its limits, with receipt times set
    // back from the database's own clock.
    TPgConnection direct(database->Address());
    struct TCase {
        std::string Address;
        std::vector<int> AgesInSeconds; // earlier records from the address
        TPgVerdict Expected;
        int RetryAtLeast;
        int RetryAtMost;
    };
    const std::vector<TCase> cases = {
        {"192.0.2.10", {10, 50, 59}, TPgVerdict::TooFast, 1, 2},
        {"192.0.2.11", {10, 20, 30}, TPgVerdict::TooFast, 30, 31},
        {"192.0.2.12", {30, 61, 120}, TPgVerdict::Stored, 0, 0},
        {"192.0.2.13", {}, TPgVerdict::Stored, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const int age : cases[i].AgesInSeconds) {
            direct.Exec("INSERT INTO records(name, level, steps, stamp, code, address, received)"
                        " VALUES ($1, 1, 30, '20240315101500', 1, $2, clock_timestamp() - make_interval(secs => $3))",
                        {"earlier" + std::to_string(i) + "_" + std::to_string(age), cases[i].Address,
                         std::to_string(age)});
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Only the per-address minute cap, three, applies here.
        const auto result = store->Add(Incoming("new" + std::to_string(i), 1, 30, cases[i].Address), {3, 0, 0, 0});
        EXPECT_EQ(result.Verdict, cases[i].Expected) << cases[i].Address;
        // A stored record carries a RetryAfter of zero, which both bounds of the stored cases
        // require.
        EXPECT_GE(result.RetryAfter.count(), cases[i].RetryAtLeast) << cases[i].Address;
        EXPECT_LE(result.RetryAfter.count(), cases[i].RetryAtMost) << cases[i].Address;
    }
    EXPECT_EQ(store->RecordsOfAddress("192.0.2.12", 60s), 2);
    EXPECT_EQ(store->RecordsOfAddress("192.0.2.12"), 4);
}

TEST_F(PgStore, ServersRacingForOneAddressAdmitNoMoreThanItsLimit)
{
    constexpr int limit = 5;
    constexpr int perThread = 12;
    // Three servers of one connection each, and one of three connections
    // shared by three request threads.
    TPgRecordStore pooled(database->Address(), 5s, 3);
    std::atomic<int> stored{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    // Threads 0 to 2 each open a store of their own; threads 3 to 5 share the pooled one.
    for (int thread = 0; thread < 6; ++thread) {
        threads.emplace_back([&, thread] {
            try {
                // The store is opened inside the thread, so a failure to open counts as failed
                // rather than ending the test.
                std::unique_ptr<TPgRecordStore> own;
                if (thread < 3) {
                    own = std::make_unique<TPgRecordStore>(database->Address());
                }
                TPgRecordStore& server = own ? *own : pooled;
                for (int i = 0; i < perThread; ++i) {
                    const auto name = "p" + std::to_string(thread) + "_" + std::to_string(i);
                    // 72 tries from one address, all distinct names, so none is AlreadyThere;
                    // exactly five may be stored, which needs the count and the insert to be one
                    // step against the other connections.
                    if (server.Add(Incoming(name, 1 + i % 10, 40, "198.51.100.7"), {limit, 0, 0, 0}).Verdict ==
                        TPgVerdict::Stored) {
                        ++stored;
                    }
                }
            } catch (const EPgStore&) {
                ++failed;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // No thread may have been refused by the database while racing.
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(stored.load(), limit);
    // The database itself holds exactly the limit for that address, not just the threads' tally.
    EXPECT_EQ(pooled.RecordsOfAddress("198.51.100.7", 60s), limit);
}

TEST_F(PgStore, ModeratorsListRemoveAndBlock)
{
    store->AddAll({Incoming("Spam", 1, 10, "203.0.113.9"), Incoming("Spam", 2, 10, "203.0.113.9"),
                   Incoming("Other", 2, 12, "203.0.113.9"), Incoming("Fair", 2, 11, "192.0.2.5")});
    struct TListed {
        TPgFilter Filter;
        std::vector<std::string> Expected;
    };
    // The filter's fields are puzzle, name, address and ids; the given ones must all match, an
    // empty filter matches everything, and a name no record has lists nothing.
    const std::vector<TListed> listings = {
        {{}, {"Spam:10", "Spam:10", "Fair:11", "Other:12"}},
        {{2, std::nullopt, std::nullopt, {}}, {"Spam:10", "Fair:11", "Other:12"}},
        {{std::nullopt, "Spam", std::nullopt, {}}, {"Spam:10", "Spam:10"}},
        {{std::nullopt, std::nullopt, "203.0.113.9", {}}, {"Spam:10", "Spam:10", "Other:12"}},
        {{2, std::nullopt, "203.0.113.9", {}}, {"Spam:10", "Other:12"}},
        {{std::nullopt, "Nobody", std::nullopt, {}}, {}},
    };
    for (const auto& listing : listings) {
        EXPECT_EQ(Names(store->List(listing.Filter)), listing.Expected);
    }

    // A removal with no condition at all is refused rather than emptying the table; all four
    // records remain.
    EXPECT_THROW(store->Remove({}), EPgStore);
    EXPECT_EQ(store->List({}).size(), 4U);
    // Both of Spam's records go, across puzzles 1 and 2.
    EXPECT_EQ(store->Remove({std::nullopt, "Spam", std::nullopt, {}}), 2);
    EXPECT_EQ(Names(store->Best(2, 10)), (std::vector<std::string>{"Fair:11", "Other:12"}));
    // By the ids a listing showed; an id of another puzzle is left alone.
    const auto fair = store->List({std::nullopt, "Fair", std::nullopt, {}}).at(0).Id;
    const auto other = store->List({std::nullopt, "Other", std::nullopt, {}}).at(0).Id;
    // The puzzle and the ids must both match, and both ids belong to puzzle 2, so nothing is
    // removed.
    EXPECT_EQ(store->Remove({1, std::nullopt, std::nullopt, {fair, other}}), 0);
    EXPECT_EQ(store->Remove({std::nullopt, std::nullopt, std::nullopt, {other}}), 1);
    EXPECT_EQ(Names(store->Best(2, 10)), (std::vector<std::string>{"Fair:11"}));

    store->Block(TPgBlockKind::Address, "203.0.113.9");
    store->Block(TPgBlockKind::Name, "Spam");
    // Name blocks ignore case, so "SPAM" repeats the "Spam" block and two blocks remain.
    store->Block(TPgBlockKind::Name, "SPAM"); // the same name again
    // An empty address cannot be blocked.
    EXPECT_THROW(store->Block(TPgBlockKind::Address, ""), EPgStore);
    EXPECT_EQ(store->Blocks().size(), 2U);
    EXPECT_EQ(store->Add(Incoming("New", 3, 9, "203.0.113.9")).Verdict, TPgVerdict::Blocked);
    // "sPaM" from an unblocked address is still refused by the name block.
    EXPECT_EQ(store->Add(Incoming("sPaM", 3, 9, "192.0.2.77")).Verdict, TPgVerdict::Blocked);
    // A record with no address is not caught by the address block.
    EXPECT_EQ(store->Add(Incoming("New", 3, 9, "")).Verdict, TPgVerdict::Stored);
    EXPECT_EQ(store->Add(Incoming("Fair", 3, 9, "192.0.2.5")).Verdict, TPgVerdict::Stored);
    // Only New (with no address) and Fair made it onto puzzle 3.
    EXPECT_EQ(store->Best(3, 10).size(), 2U);

    // The name block is lifted whatever case is given; a second lift finds nothing and returns
    // false.
    EXPECT_TRUE(store->Unblock(TPgBlockKind::Name, "spam"));
    EXPECT_FALSE(store->Unblock(TPgBlockKind::Name, "Spam"));
    EXPECT_EQ(store->Add(Incoming("Spam", 3, 9, "192.0.2.77")).Verdict, TPgVerdict::Stored);
    // The address block is separate and still holds.
    EXPECT_EQ(store->Add(Incoming("New", 3, 9, "203.0.113.9")).Verdict, TPgVerdict::Blocked);
}

TEST_F(PgStore, SchemaIsMadeOnceAndALaterOneIsRefused)
{
    // Servers starting together on an empty database.
    auto fresh = std::make_unique<TPgTestDatabase>();
    std::atomic<int> opened{0};
    std::vector<std::string> failures(4);
    std::vector<std::thread> starting;
    // Four stores open at once on a database with no schema, so all of them race to create it.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        starting.emplace_back([&, i] {
            try {
                TPgRecordStore own(fresh->Address());
                ++opened;
            } catch (const EPgStore& failure) {
                failures[i] = failure.what();
            }
        });
    }
    for (auto& one : starting) {
        one.join();
    }
    // Each thread that failed left its message, so a lost race shows why.
    EXPECT_EQ(opened.load(), 4) << failures[0] << failures[1] << failures[2] << failures[3];
    TPgConnection look(fresh->Address());
    const auto versions = look.Exec("SELECT version FROM records_schema");
    // However many servers started, the schema table holds one row, at the store's version.
    ASSERT_EQ(versions.Rows(), 1);
    EXPECT_EQ(versions.Integer(0, 0), TPgRecordStore::SchemaVersion);

    // Records survive a reopening; the upgrade does not run twice.
    TPgRecordStore(fresh->Address()).Add(Incoming("Kept", 1, 7));
    // Each statement builds a store, uses it and drops it, so the record has to outlive the store
    // that added it.
    EXPECT_EQ(Names(TPgRecordStore(fresh->Address()).Best(1, 10)), (std::vector<std::string>{"Kept:7"}));

    // A database marked one version newer than this store knows must be refused, with the word
    // "version" in the message.
    look.Exec("UPDATE records_schema SET version = version + 1");
    try {
        TPgRecordStore later(fresh->Address());
        ADD_FAILURE() << "a database of a later version was opened";
    } catch (const EPgStore& failure) {
        EXPECT_NE(std::string(failure.what()).find("version"), std::string::npos) << failure.what();
    }
}

// Hears the channel and keeps what arrived, for waiting on it.
class THeard {
public:
    // Runs on the listener's thread; the notification wakes any WaitFor under the same mutex.
    void Hear(std::int32_t level)
    {
        const std::lock_guard lock(mutex);
        levels.push_back(level);
        arrived.notify_all();
    }
    // True when `level` was heard within `limit`.
    bool WaitFor(std::int32_t level, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before waiting, so a level heard before the call already
        // counts; false only when the limit passes without it.
        return arrived.wait_for(lock, limit,
                                [&] { return std::find(levels.begin(), levels.end(), level) != levels.end(); });
    }
    // Clears what was heard, so an earlier announcement cannot satisfy a later wait.
    void Forget()
    {
        const std::lock_guard lock(mutex);
        levels.clear();
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::int32_t> levels;
};

TEST_F(PgStore, EveryServerHearsAChangeWithinASecond)
{
    TPgRecordStore second(database->Address());
    THeard heardBySecond;
    TPgListener listener(database->Address(), TPgRecordStore::Channel,
                         [&](std::int32_t level) { heardBySecond.Hear(level); });
    // The store adds only after the listener is in place, since an announcement sent before it
    // listens would never be heard.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!listener.IsListening() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(listener.IsListening());

    // The fixture's store adds and the other server's listener must hear puzzle 6 within a second.
    store->Add(Incoming("Far", 6, 30));
    EXPECT_TRUE(heardBySecond.WaitFor(6, 1s));
    // What the announcement says is there to read on the other server.
    EXPECT_EQ(Names(second.Best(6, 10)), (std::vector<std::string>{"Far:30"}));

    // A record kept already is not announced again.
    heardBySecond.Forget();
    EXPECT_EQ(store->Add(Incoming("Far", 6, 30)).Verdict, TPgVerdict::AlreadyThere);
    // 300 ms of silence stands for no announcement of the repeat.
    EXPECT_FALSE(heardBySecond.WaitFor(6, 300ms));

    // A removal changes the pages too.
    EXPECT_EQ(second.Remove({6, std::nullopt, std::nullopt, {}}), 1);
    // The removal was made by the second server; the listener hears it all the same.
    EXPECT_TRUE(heardBySecond.WaitFor(6, 1s));
}

TEST(PgUnreachable, RefusedWithinTheDeadline)
{
    TBackstop backstop(20s, "connecting to an unreachable database");
    // A listener that takes connections and never answers, as a database
    // host that hangs does.
    const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket is made with SOCK_CLOEXEC, so a child process does not inherit it.
    ASSERT_GE(silent, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zeroed, so its port is 0 and the kernel picks a free one; getsockname reads
    // it back.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    // The kernel completes connections into the backlog though nobody accepts them, so a client
    // gets connected and then waits for a reply that never comes.
    ASSERT_EQ(listen(silent, 8), 0);
    socklen_t length = sizeof where;
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&where), &length), 0);
    // A socket directory holding no server socket, so a connection there fails at once rather than
    // hanging.
    QTemporaryDir empty;
    const std::vector<std::string> addresses = {
        "host=" + empty.path().toStdString() + " port=18552 user=postgres dbname=postgres",
        "host=127.0.0.1 port=" + std::to_string(ntohs(where.sin_port)) + " user=postgres dbname=postgres",
    };
    for (const auto& address : addresses) {
        const auto started = std::chrono::steady_clock::now();
        // Both the failing and the silent host must give EPgUnavailable within the 1.5 s deadline,
        // with the clock check allowing up to 3 s.
        EXPECT_THROW(TPgRecordStore(address, 1500ms), EPgUnavailable) << address;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << address;
    }
    // Closing only after both tries keeps the silent port taken and unanswered.
    close(silent);

    // A mistyped address is no outage to wait out.
    for (const std::string address : {"postgresql://[::1", "host=/tmp port=5432 bogus_key=1", "dbname='unclosed"}) {
        // A malformed connection string must not be reported as an outage: only an EPgStore
        // mentioning "not valid" passes.
        try {
            TPgRecordStore store(address, 1500ms);
            ADD_FAILURE() << "opened " << address;
        } catch (const EPgUnavailable& failure) {
            ADD_FAILURE() << address << " taken for an outage: " << failure.what();
        } catch (const EPgStore& failure) {
            EXPECT_NE(std::string(failure.what()).find("not valid"), std::string::npos) << failure.what();
        }
    }
}

} // namespace
