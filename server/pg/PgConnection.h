#pragma once
// One connection to PostgreSQL through libpq. Every statement runs with a
// deadline, so a database that stopped answering turns into an error within
// seconds instead of a request thread stuck on a socket; a connection that
// broke is opened afresh by the next statement.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// Anything the database refused or could not do.
class EPgStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database cannot be reached now (stopped, restarting, out of
// connections, no answer in time). Nothing asked for in the failing call is
// known to be kept; the next call tries to connect again. A server answers
// "try later" for it.
class EPgUnavailable : public EPgStore {
public:
    using EPgStore::EPgStore;
};

// The rows of one statement; columns are read as text.
class TPgResult {
public:
    TPgResult() = default;
    explicit TPgResult(pg_result* owned) : result(owned) {}
    ~TPgResult();
    TPgResult(TPgResult&& other) noexcept : result(other.result) { other.result = nullptr; }
    TPgResult& operator=(TPgResult&& other) noexcept;
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    long long Integer(int row, int column) const;
    // The number of rows an INSERT, UPDATE or DELETE touched.
    long long Affected() const;

private:
    pg_result* result = nullptr;
};

// A statement parameter: text, or SQL NULL.
using TPgParam = std::optional<std::string>;

class TPgConnection {
public:
    // `databaseAddress` is a libpq connection string or URI; empty takes the PG*
    // environment. Connects at once; raises EPgUnavailable, or EPgStore for
    // an address that cannot be read.
    explicit TPgConnection(std::string databaseAddress,
                           std::chrono::milliseconds timeLimit = std::chrono::seconds(5));
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Runs one statement (several without parameters) and waits for all of
    // its results. Raises EPgUnavailable when the connection broke or the
    // deadline passed, EPgStore when the database refused the statement.
    TPgResult Exec(const std::string& sql, const std::vector<TPgParam>& params = {});

    // Opens the connection again when it is broken; raises EPgUnavailable
    // when that fails.
    void EnsureOpen();
    bool IsOpen() const;

    // The descriptor to wait on for notifications; -1 when closed.
    int Socket() const;
    // Reads what has arrived and hands out the pending notifications as
    // (channel, payload). Raises EPgUnavailable when the connection broke.
    std::vector<std::pair<std::string, std::string>> TakeNotifications();

    // Statements run on every fresh connection before it is used: settings
    // that must hold on it, or a LISTEN.
    void SetOnConnect(std::vector<std::string> statements) { onConnect = std::move(statements); }

    const std::string& Address() const { return address; }

private:
    void Open();
    void Close();
    void WaitFor(bool writing, std::chrono::steady_clock::time_point until);
    [[noreturn]] void Broken(const std::string& what);

    std::string address;
    std::chrono::milliseconds deadline;
    std::vector<std::string> onConnect;
    pg_conn* connection = nullptr;
};
