#pragma once
// The server's tests run on each store: the SQLite file in the test's
// folder, or a PostgreSQL database of the test's own on the server the test
// run started. Both are read back directly, not through the server.

#include "PgTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

enum class TStoreKind { Sqlite, Postgresql };

inline std::string StoreKindName(const ::testing::TestParamInfo<TStoreKind>& info)
{
    return info.param == TStoreKind::Sqlite ? "sqlite" : "postgresql";
}

// A postgresql:// address of database `name` on the server that
// `connection` ("key=value" words, as MORVASK_TEST_PG) names.
inline std::string PgUri(const std::string& connection, const std::string& name)
{
    std::istringstream words(connection);
    std::string word;
    std::string host;
    std::string port;
    std::string user;
    while (words >> word) {
        const auto equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (key == "host") {
            host = value;
        } else if (key == "port") {
            port = value;
        } else if (key == "user") {
            user = value;
        }
    }
    std::string encodedHost;
    for (const char c : host) {
        encodedHost += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    return "postgresql://" + user + "@/" + name + "?host=" + encodedHost + (port.empty() ? "" : "&port=" + port);
}

class TStoreUnderTest {
public:
    // For PostgreSQL, call only after MORVASK_NEED_PG().
    TStoreUnderTest(TStoreKind storeKind, const QTemporaryDir& folder)
        : kind(storeKind), file(folder.filePath("records.sqlite").toStdString())
    {
        if (kind == TStoreKind::Postgresql) {
            database = std::make_unique<TPgTestDatabase>();
        }
    }

    TStoreKind Kind() const { return kind; }
    // What the server takes as --db.
    std::string Address() const { return database ? PgUri(PgServerAddress(), database->Name()) : file; }

    // The single number `sql` gives; -1 when it cannot be read.
    std::int64_t Count(const std::string& sql) const
    {
        if (database) {
            try {
                TPgConnection connection(database->Address());
                return connection.Exec(sql).Integer(0, 0);
            } catch (const EPgStore& failure) {
                ADD_FAILURE() << sql << ": " << failure.what();
                return -1;
            }
        }
        return CountInFile(file, sql);
    }

    static std::int64_t CountInFile(const std::string& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        std::int64_t value = -1;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }

private:
    TStoreKind kind;
    std::string file;
    std::unique_ptr<TPgTestDatabase> database;
};

// Starts a test of a fixture run on each store: skips or fails when the
// store is PostgreSQL and none was given, else makes `store`.
#define MORVASK_STORE_FOR(kind, folder, store)                                                                 \
    do {                                                                                                       \
        if ((kind) == TStoreKind::Postgresql) {                                                                \
            MORVASK_NEED_PG();                                                                                 \
        }                                                                                                      \
        (store) = std::make_unique<TStoreUnderTest>((kind), (folder));                                         \
    } while (false)
