#include "RecordsServer.h"

#include "RankingPage.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/socket.h>

namespace {

constexpr const char* PlainText = "text/plain; charset=utf-8";

std::string LocalTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Request paths and reasons go into the log; keep each entry on one line.
std::string Printable(std::string_view text, std::size_t limit)
{
    std::string out;
    for (const char c : text.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 32 || byte == 127) ? '?' : c;
    }
    return text.size() > limit ? out + "..." : out;
}

const char* ErrorText(int status)
{
    switch (status) {
    case 404: return "not found";
    case 413: return "the request body is larger than 4 KiB";
    case 400: return "bad request";
    default: return "the request could not be handled";
    }
}

} // namespace

std::string DefaultDatabasePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string root;
    if (dataHome != nullptr && dataHome[0] == '/') {
        root = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        root = std::string(home != nullptr ? home : ".") + "/.local/share";
    }
    return root + "/morvask/records.sqlite";
}

std::optional<TServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error)
{
    static const std::string usage =
        "usage: morvask-records [--port N] [--base /dir/] [--db FILE] [--bind ADDRESS]\n"
        "  --port  TCP port to listen on (default 8080; 0 picks a free one)\n"
        "  --base  directory of the site, beginning and ending in / (default /morvask/)\n"
        "  --db    SQLite file of the records (default " + DefaultDatabasePath() + ")\n"
        "  --bind  address to listen on (default 127.0.0.1)\n";
    TServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string key = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = key.find('='); key.starts_with("--") && equals != std::string::npos) {
            value = key.substr(equals + 1);
            key.resize(equals);
        }
        if (key == "--help" || key == "-h") {
            error = usage;
            return std::nullopt;
        }
        if (key != "--port" && key != "--base" && key != "--db" && key != "--bind") {
            error = "unknown option " + key + "\n" + usage;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = key + " needs a value\n" + usage;
                return std::nullopt;
            }
            value = arguments[++i];
        }
        if (key == "--port") {
            int port = -1;
            const auto [end, result] = std::from_chars(value->data(), value->data() + value->size(), port);
            if (result != std::errc() || end != value->data() + value->size() || port < 0 || port > 65535) {
                error = "--port must be a number from 0 to 65535\n";
                return std::nullopt;
            }
            options.Port = port;
        } else if (key == "--base") {
            if (value->empty() || value->front() != '/' || value->back() != '/' ||
                value->find_first_of(" ?#%\\") != std::string::npos) {
                error = "--base must begin and end with / and hold no blank, ?, #, % or \\\n";
                return std::nullopt;
            }
            options.Base = *value;
        } else if (key == "--db") {
            if (value->empty()) {
                error = "--db needs a file name\n";
                return std::nullopt;
            }
            options.Database = *value;
        } else {
            options.Bind = *value;
        }
    }
    if (options.Database.empty()) {
        options.Database = DefaultDatabasePath();
    }
    return options;
}

TRecordsServer::TRecordsServer(std::string siteBase, TRecordStore& records, const TRecordRules& recordRules)
    : base(std::move(siteBase)), store(records), rules(recordRules)
{
    // Browsers keep connections open; enough workers that a few idle ones
    // never hold back a submission.
    http.new_task_queue = [] { return new httplib::ThreadPool(32); };
    http.set_payload_max_length(MaxBody);
    http.set_keep_alive_max_count(100);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-cache"}});

    http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path == this->base) {
            response.set_header("Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
            response.set_content(RenderRankingHtml(Rankings()), "text/html; charset=utf-8");
        } else if (request.path == this->base + "records.json") {
            response.set_content(RenderRankingJson(Rankings()), "application/json; charset=utf-8");
        } else {
            response.status = 404;
        }
    });
    http.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        if (request.path == this->base + "submit.php") {
            Submit(request, response);
        } else {
            response.status = 404;
        }
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            response.set_content(ErrorText(response.status), PlainText);
        }
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("the records could not be read or written", PlainText);
    });
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        Log(request, response);
    });
}

void TRecordsServer::Submit(const httplib::Request& request, httplib::Response& response)
{
    const TCheckResult checked = rules.Check(request.body, LocalNow());
    if (!checked.Record) {
        response.status = 400;
        response.set_content(checked.Reason, PlainText);
        return;
    }
    try {
        store.Add(*checked.Record);
    } catch (const ERecordStore& failure) {
        response.status = 500;
        response.set_content(std::string("the record could not be stored: ") + failure.what(), PlainText);
        return;
    }
    // A record sent again is kept once and still acknowledged: the sender's
    // record is on file either way.
    response.set_content("OK", PlainText);
}

std::vector<TPuzzleRanking> TRecordsServer::Rankings()
{
    std::vector<TPuzzleRanking> rankings;
    for (std::int32_t level = 1; level <= 10; ++level) {
        rankings.push_back({level, rules.Optimum(level), store.Best(level, 10)});
    }
    return rankings;
}

void TRecordsServer::Log(const httplib::Request& request, const httplib::Response& response)
{
    std::string line = LocalTimeText() + " " + request.remote_addr + " " + Printable(request.method, 16) + " " +
                       Printable(request.path, 200) + " " + std::to_string(response.status);
    if (response.status >= 400) {
        line += " " + Printable(response.body, 120);
    }
    line += "\n";
    const std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool THttpServer::WidenBacklog(int backlog)
{
    return ::listen(svr_sock_, backlog) == 0;
}

int TRecordsServer::Bind(const std::string& address, int port)
{
    const int bound = port == 0 ? http.bind_to_any_port(address) : (http.bind_to_port(address, port) ? port : -1);
    if (bound >= 0) {
        http.WidenBacklog(SOMAXCONN);
    }
    return bound;
}

bool TRecordsServer::Run()
{
    return http.listen_after_bind();
}

void TRecordsServer::Stop()
{
    http.stop();
}
