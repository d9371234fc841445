#pragma once
// The records site: takes records at {base}submit.php and serves the ranking
// at {base} and {base}records.json. Nothing else is served.

#include "RecordForm.h"
#include "RecordStore.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TServerOptions {
    int Port = 7482; // 0 picks a free port
    std::string Base = "/morvask/";
    std::string Database; // empty: the default under the user's data directory
    std::string Bind = "127.0.0.1";
    // The records are in PostgreSQL: Database is its URI, or empty for the
    // PG* environment.
    bool Postgres = false;
    int Connections = 4; // to PostgreSQL, for requests arriving together
};

// $XDG_DATA_HOME/morvask/records.sqlite, or ~/.local/share/morvask/records.sqlite.
std::string DefaultDatabasePath();

// True when `database` names a PostgreSQL database rather than a file.
bool IsPostgresAddress(const std::string& database);
// True when the environment names a PostgreSQL server or database (PGHOST,
// PGHOSTADDR, PGDATABASE or PGSERVICE).
bool PostgresEnvironment();

// Reads --port, --base, --db, --bind and --connections (as "--key value" or
// "--key=value"). Without --db, the PG* environment chooses PostgreSQL.
// On a mistake or --help, `error` holds the text to show and nothing is returned.
std::optional<TServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error);

// What one client may ask of the server. A request that breaks a limit is
// answered with the status named and its connection closed.
struct TServerLimits {
    // From the first byte of a request to its last (else the connection is
    // closed); it also bounds the wait for the next request on a connection.
    std::chrono::milliseconds RequestTime{10000};
    // A kept-alive connection with nothing arriving is closed after this.
    unsigned IdleSeconds = 5;
    std::size_t MaxHeaderBytes = 16 * 1024; // 431
    std::size_t MaxHeaderLines = 64;        // 431
    std::size_t MaxBody = 4096;             // 413, whatever the framing
    unsigned PerAddress = 64;               // more connections are refused
    // Connections at once; 0 takes as many as the file limit leaves room for.
    unsigned Connections = 0;
};

class TRecordsServer {
public:
    TRecordsServer(std::string siteBase, TRecordStore& records, const TRecordRules& recordRules,
                   const TServerLimits& limits = {});
    ~TRecordsServer();
    TRecordsServer(const TRecordsServer&) = delete;
    TRecordsServer& operator=(const TRecordsServer&) = delete;

    // Serves on a listening socket, which it takes over, from threads of its
    // own; raises std::runtime_error when it cannot.
    void Start(int listenSocket);
    // Ends serving within moments whatever the clients do. Records being
    // stored are finished and answered; the rest get no acknowledgement.
    void Stop();

    // The most connections served at once.
    unsigned ConnectionCeiling() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl;
};
