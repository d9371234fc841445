#pragma once
// The records site: takes records at {base}submit.php and serves the ranking
// at {base} and {base}records.json. Nothing else is served.

#include "RecordForm.h"
#include "RecordStore.h"

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TServerOptions {
    int Port = 8080; // 0 picks a free port
    std::string Base = "/morvask/";
    std::string Database; // empty: the default under the user's data directory
    std::string Bind = "127.0.0.1";
};

// $XDG_DATA_HOME/morvask/records.sqlite, or ~/.local/share/morvask/records.sqlite.
std::string DefaultDatabasePath();

// Reads --port, --base, --db and --bind (as "--key value" or "--key=value").
// On a mistake or --help, `error` holds the text to show and nothing is returned.
std::optional<TServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error);

// The library listens with a backlog of 5, which drops connections when a
// few dozen clients connect at once; Linux lets a listening socket widen its
// backlog with a second listen().
class THttpServer : public httplib::Server {
public:
    bool WidenBacklog(int backlog);
};

class TRecordsServer {
public:
    static constexpr std::size_t MaxBody = 4096;

    TRecordsServer(std::string siteBase, TRecordStore& records, const TRecordRules& recordRules);

    // Binds the listening socket; returns the port, or -1 when it cannot.
    int Bind(const std::string& address, int port);
    // Serves until Stop; false when serving could not start.
    bool Run();
    void Stop();

private:
    void Submit(const httplib::Request& request, httplib::Response& response);
    std::vector<struct TPuzzleRanking> Rankings();
    void Log(const httplib::Request& request, const httplib::Response& response);

    std::string base;
    TRecordStore& store;
    const TRecordRules& rules;
    THttpServer http;
    std::mutex logMutex;
};
