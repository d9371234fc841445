// morvask-records-copy: the records of an SQLite records file carried into
// PostgreSQL, run as the operator runs it.

#include "Backstop.h"
#include "PgRecordStore.h"
#include "PgTestSupport.h"

#include <QProcess>

#include <sqlite3.h>

namespace {

using namespace std::chrono_literals;

// Exit stays -1 when the run timed out or the process did not exit normally, so it cannot pass for
// a real exit code.
struct TRun {
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// Runs the copy tool at MORVASK_RECORDS_COPY, waiting up to a minute; on timeout it kills the
// process, gives it two seconds to go, and returns Exit -1 with empty output.
TRun Copy(const QStringList& arguments)
{
    QProcess process;
    process.start(MORVASK_RECORDS_COPY, arguments);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        ADD_FAILURE() << "the copy did not finish";
        return run;
    }
    // A crash reports -1, not whatever exitCode holds.
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read only after the process finished, so these hold all it wrote.
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

// The ASSERT ends only this helper, not the test that called it; the failure shows SQLite's
// message and the statement.
void Sql(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
}

// Shows every field of each record in the store's order; the address is bracketed so an empty one
// still shows as [].
std::vector<std::string> Rows(const std::vector<TPgStoredRecord>& records)
{
    std::vector<std::string> rows;
    for (const auto& stored : records) {
        const auto& r = stored.Record;
        rows.push_back(r.Name + " " + std::to_string(r.Level) + " " + std::to_string(r.Steps) + " " + r.Stamp + " " +
                       std::to_string(r.Code) + " " + stored.Received + " [" + stored.Address + "]");
    }
    return rows;
}

class PgRecordsCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        MORVASK_NEED_PG();
        ASSERT_TRUE(folder.isValid());
        database = std::make_unique<TPgTestDatabase>();
    }

    // A records file as the server writes it; with `addresses`, the layout
    // that also keeps the client's address.
    QString MakeFile(bool addresses)
    {
        // The two layouts get different file names, so both can exist in one folder.
        const QString path = folder.filePath(addresses ? "with-addresses.db" : "records.db");
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toLocal8Bit().constData(), &db), SQLITE_OK);
        // Receipt times are written to the second with a Z, and the file keeps one row per name,
        // puzzle, steps and stamp.
        Sql(db, std::string("PRAGMA journal_mode=WAL;"
                            "CREATE TABLE records(id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                            " level INTEGER NOT NULL CHECK (level BETWEEN 1 AND 10), steps INTEGER NOT NULL,"
                            " stamp TEXT NOT NULL, code INTEGER NOT NULL,"
                            " received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))") +
                    (addresses ? ", address TEXT" : "") + ", UNIQUE (name, level, steps, stamp))");
        // Several rows per name and puzzle, as the file may hold them.
        const char* rows[][7] = {
            {"Alice", "3", "50", "20240101100000", "111", "2024-01-01T10:00:00Z", "192.0.2.1"},
            {"Alice", "3", "48", "20240102100000", "112", "2024-01-02T10:00:00Z", "192.0.2.2"},
            {"Bob", "3", "48", "20240101090000", "113", "2024-01-01T09:00:00Z", "192.0.2.3"},
            {"Bob", "3", "48", "20240105090000", "114", "2024-01-05T09:00:00Z", "192.0.2.4"},
            {"Zoë", "5", "30", "20231231235959", "115", "2023-12-31T23:59:59Z", "2001:db8::1"},
        };
        // Statements are built by joining the fixed values above, none of which holds a quote; the
        // address column is written only in the layout that has it.
        for (const auto& row : rows) {
            std::string sql = std::string("INSERT INTO records(name, level, steps, stamp, code, received") +
                              (addresses ? ", address" : "") + ") VALUES ('" + row[0] + "', " + row[1] + ", " +
                              row[2] + ", '" + row[3] + "', " + row[4] + ", '" + row[5] + "'" +
                              (addresses ? std::string(", '") + row[6] + "'" : std::string()) + ")";
            Sql(db, sql);
        }
        sqlite3_close(db);
        return path;
    }

    // A copy runs as a separate process, so the limit is twice the store tests'.
    TBackstop backstop{120s, "a copy into PostgreSQL"};
    QTemporaryDir folder;
    std::unique_ptr<TPgTestDatabase> database;
};

// Puzzle 3 ranks by best steps, then earliest receipt: Bob's 48 received on 1 January comes before
// Alice's 48 received on 2 January, and each name appears once.
TEST_F(PgRecordsCopy, KeepsEveryRecordWithItsTimeOfReceipt)
{
    struct TLayout {
        bool Addresses;
        std::vector<std::string> Puzzle3;
        std::vector<std::string> Puzzle5;
    };
    // Receipt times gain six zero fractional digits on the way, and without an address column each
    // record's address is empty.
    const std::vector<TLayout> layouts = {
        {false,
         {"Bob 3 48 20240101090000 113 2024-01-01T09:00:00.000000Z []",
          "Alice 3 48 20240102100000 112 2024-01-02T10:00:00.000000Z []"},
         {"Zoë 5 30 20231231235959 115 2023-12-31T23:59:59.000000Z []"}},
        {true,
         {"Bob 3 48 20240101090000 113 2024-01-01T09:00:00.000000Z [192.0.2.3]",
          "Alice 3 48 20240102100000 112 2024-01-02T10:00:00.000000Z [192.0.2.2]"},
         {"Zoë 5 30 20231231235959 115 2023-12-31T23:59:59.000000Z [2001:db8::1]"}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Addresses ? "with addresses" : "without addresses");
        // Each layout gets a fresh target database, so the second layout's counts do not include
        // the first's records.
        TPgTestDatabase target;
        const QString file = MakeFile(layout.Addresses);
        const auto first = Copy({file, QString::fromStdString(target.Address())});
        EXPECT_EQ(first.Exit, 0) << first.Err;
        EXPECT_NE(first.Out.find("read 5 records"), std::string::npos) << first.Out;
        // All five rows are added, including Alice's 50 and Bob's later 48 that the ranking hides;
        // the List at the end counts them.
        EXPECT_NE(first.Out.find("; 5 added"), std::string::npos) << first.Out;

        TPgRecordStore store(target.Address());
        EXPECT_EQ(Rows(store.Best(3, 10)), layout.Puzzle3);
        EXPECT_EQ(Rows(store.Best(5, 10)), layout.Puzzle5);

        // Again: nothing changes.
        const auto second = Copy({file, QString::fromStdString(target.Address())});
        EXPECT_EQ(second.Exit, 0) << second.Err;
        // A second run adds nothing: every record already there is recognised and left unchanged.
        EXPECT_NE(second.Out.find("; 0 added"), std::string::npos) << second.Out;
        EXPECT_EQ(Rows(store.Best(3, 10)), layout.Puzzle3);
        EXPECT_EQ(store.List({}).size(), 5U);
    }
}

TEST_F(PgRecordsCopy, FailsClearlyAndCopiesNothingOnBadInput)
{
    const QString file = MakeFile(false);
    const QString target = QString::fromStdString(database->Address());
    QTemporaryDir empty;
    struct TCase {
        QStringList Arguments;
        int Exit;
        std::string Said;
    };
    // One argument is a usage error, exit 2; a missing file and an unreachable database exit 1,
    // naming the file or saying "connect".
    const std::vector<TCase> cases = {
        {{file}, 2, "usage"},
        {{folder.filePath("missing.db"), target}, 1, "missing.db"},
        {{file, "host=" + empty.path() + " port=18553 user=postgres dbname=postgres"}, 1, "connect"},
    };
    for (const auto& one : cases) {
        const auto run = Copy(one.Arguments);
        EXPECT_EQ(run.Exit, one.Exit) << one.Arguments.join(' ').toStdString();
        EXPECT_NE(run.Err.find(one.Said), std::string::npos) << run.Err;
    }
    // A file whose records break the database's rules is refused whole.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.filePath("bad.db").toLocal8Bit().constData(), &db), SQLITE_OK);
    // This file has no constraints, so SQLite accepts the row with 0 steps that the PostgreSQL
    // side is expected to refuse.
    Sql(db, "CREATE TABLE records(id INTEGER PRIMARY KEY, name TEXT, level INTEGER, steps INTEGER, stamp TEXT,"
            " code INTEGER, received TEXT);"
            "INSERT INTO records(name, level, steps, stamp, code, received) VALUES"
            " ('Fine', 1, 10, '20240101100000', 1, '2024-01-01T10:00:00Z'),"
            " ('Broken', 1, 0, '20240101100000', 1, '2024-01-01T10:00:00Z')");
    sqlite3_close(db);
    const auto run = Copy({folder.filePath("bad.db"), target});
    EXPECT_EQ(run.Exit, 1);
    // Fine, though valid, must not be in the database either: the copy is all or nothing.
    EXPECT_TRUE(TPgRecordStore(database->Address()).List({}).empty());
}

} // namespace
