#include "RecordsServer.h"

#include "RankingPage.h"
#include "RequestGate.h"

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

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

// Request paths and reasons go into the log: each entry stays on one line and
// shows every control character (C0, DEL, C1) and every byte that is not
// UTF-8 as an escape, so that no text from a client can pass for an entry of
// its own or drive a terminal.
std::string Printable(std::string_view text, std::size_t limit)
{
    std::string out;
    const auto escape = [&out](unsigned value, const char* format) {
        char code[8];
        std::snprintf(code, sizeof code, format, value);
        out += code;
    };
    std::size_t i = 0;
    for (; i < text.size() && i < limit;) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(byte, "\\x%02X");
            } else if (byte == '\\') {
                out += "\\\\";
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // One UTF-8 sequence, shortest form, no surrogate, at most U+10FFFF.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        char32_t code = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0Fu : byte & 0x1Fu;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            escape(byte, "\\x%02X");
            ++i;
        } else if (code >= 0x80 && code <= 0x9F) {
            escape(static_cast<unsigned>(code), "\\u%04X");
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return i < text.size() ? out + "..." : out;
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

bool IsPostgresAddress(const std::string& database)
{
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

bool PostgresEnvironment()
{
    for (const char* name : {"PGHOST", "PGHOSTADDR", "PGDATABASE", "PGSERVICE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::optional<TServerOptions> ParseServerOptions(const std::vector<std::string>& arguments, std::string& error)
{
    static const std::string usage =
        "usage: morvask-records [--port N] [--base /dir/] [--db FILE|URI] [--bind ADDRESS] [--connections N]\n"
        "       morvask-records --help | --version\n"
        "  --port  TCP port to listen on (default 7482; 0 picks a free one)\n"
        "  --base  directory of the site, beginning and ending in / (default /morvask/)\n"
        "  --db    SQLite file of the records (default " + DefaultDatabasePath() + "),\n"
        "          or a PostgreSQL database as postgresql://USER@HOST:PORT/DATABASE\n"
        "  --bind  address to listen on (default 127.0.0.1)\n"
        "  --connections  connections to PostgreSQL (1 to 64, default 4)\n"
        "Without --db, PGHOST, PGHOSTADDR, PGDATABASE or PGSERVICE in the environment\n"
        "choose PostgreSQL as libpq finds it from the PG* variables.\n"
        "A listening socket handed over by systemd (LISTEN_PID, LISTEN_FDS) is served\n"
        "as it is, and --port and --bind are then not used.\n";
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
        if (key == "--version" || key == "-v") {
            error = "morvask-records " MORVASK_VERSION "\n";
            return std::nullopt;
        }
        if (key != "--port" && key != "--base" && key != "--db" && key != "--bind" && key != "--connections") {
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
        } else if (key == "--connections") {
            int connections = 0;
            const auto [end, result] =
                std::from_chars(value->data(), value->data() + value->size(), connections);
            if (result != std::errc() || end != value->data() + value->size() || connections < 1 ||
                connections > 64) {
                error = "--connections must be a number from 1 to 64\n";
                return std::nullopt;
            }
            options.Connections = connections;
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
            options.Postgres = IsPostgresAddress(*value);
        } else {
            options.Bind = *value;
        }
    }
    if (options.Database.empty()) {
        options.Postgres = PostgresEnvironment();
        if (!options.Postgres) {
            options.Database = DefaultDatabasePath();
        }
    }
    return options;
}

namespace {

using TClock = std::chrono::steady_clock;

// A shared answer: the library counts the connections sending it, so one
// rendering of the page serves every reader until the next record.
class TAnswer {
public:
    TAnswer(std::string_view body, const char* contentType)
        : response(MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                   MHD_RESPMEM_MUST_COPY))
    {
        if (response == nullptr) {
            throw std::bad_alloc();
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    }
    ~TAnswer() { MHD_destroy_response(response); }
    TAnswer(const TAnswer&) = delete;
    TAnswer& operator=(const TAnswer&) = delete;

    void Header(const char* name, const char* value) { MHD_add_response_header(response, name, value); }
    MHD_Response* Response() const { return response; }

private:
    MHD_Response* response;
};

struct TPages {
    TPages(std::string_view html, std::string_view json)
        : Html(html, "text/html; charset=utf-8"), Json(json, "application/json; charset=utf-8")
    {
        Html.Header("Content-Security-Policy",
                    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
    }
    TAnswer Html;
    TAnswer Json;
};

// One request on a connection, from its headers to its answer.
struct TRequest {
    enum class TState { Reading, Waiting, Answered };
    enum class TRoute { Submit, Page, Json, NotFound };
    TState State = TState::Reading;
    TRoute Route = TRoute::NotFound;
    std::string Method;
    std::string Path;
    std::string Body;
};

// A record waiting for the writer, and the suspended connection it came on.
struct TJob {
    TRecord Record;
    MHD_Connection* Connection = nullptr;
    TRequest* Request = nullptr;
};

// The watchdog's own descriptor of a connection's socket: shutting it down
// ends the connection, and holding it keeps the number from being reused by
// another connection before the library has let go of this one.
struct TWatched {
    int Fd = -1;
    TClock::time_point Deadline;
    bool Cut = false;
};

struct THeaderTally {
    std::size_t Lines = 0;
    std::size_t Bytes = 0;
    std::vector<std::string> ContentLengths;
    bool TransferEncoding = false;
};

MHD_Result TallyHeader(void* cls, MHD_ValueKind, const char* key, std::size_t keySize, const char* value,
                       std::size_t valueSize)
{
    auto& tally = *static_cast<THeaderTally*>(cls);
    ++tally.Lines;
    tally.Bytes += keySize + valueSize + 4; // "key: value\r\n"
    const std::string_view name(key, keySize);
    const auto is = [&](std::string_view wanted) {
        return name.size() == wanted.size() && strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
    };
    if (is("Content-Length")) {
        tally.ContentLengths.emplace_back(value != nullptr ? value : "", valueSize);
    } else if (is("Transfer-Encoding")) {
        tally.TransferEncoding = true;
    }
    return MHD_YES;
}

std::string ClientAddress(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) {
        return "?";
    }
    char text[INET6_ADDRSTRLEN] = "?";
    if (info->client_addr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof text);
    } else if (info->client_addr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr, text, sizeof text);
    }
    return text;
}

// Each connection holds its socket, the two ends of the pair the library reads
// it through, and the watchdog's duplicate; the rest of the file limit is kept
// for the database, the log and the listening socket.
unsigned CeilingFromFileLimit()
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    constexpr rlim_t reserve = 64;
    const rlim_t usable = files.rlim_cur > reserve + 32 ? (files.rlim_cur - reserve) / 4 : 8;
    // A connection holding a header at the limit costs about 18 KB: the
    // ceiling keeps them all within 80 MB above the server's own few.
    constexpr rlim_t byMemory = 4000;
    return static_cast<unsigned>(std::min<rlim_t>(usable, byMemory));
}

} // namespace

struct TRecordsServer::TImpl {
    TImpl(std::string siteBase, TRecordStore& records, const TRecordRules& recordRules, const TServerLimits& bounds)
        : base(std::move(siteBase)), store(records), rules(recordRules), limits(bounds)
    {
    }

    // Network threads.
    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* upload, std::size_t* uploadSize, void** context);
    static void Completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode);
    static void Connected(void* cls, MHD_Connection* connection, void** socketContext,
                          MHD_ConnectionNotificationCode code);
    static void LibraryLog(void* cls, const char* format, va_list arguments);

    MHD_Result First(MHD_Connection* connection, TRequest& request, const char* version);
    MHD_Result Finish(MHD_Connection* connection, TRequest& request);
    MHD_Result Answer(MHD_Connection* connection, TRequest& request, int status, const std::string& text,
                      bool close = false);
    MHD_Result Refuse(MHD_Connection* connection, TRequest& request, int status, std::string_view reason,
                      std::string_view text);
    MHD_Result AnswerPage(MHD_Connection* connection, TRequest& request, bool json);

    // The writer thread: stores records in batches, renews the pages, then
    // acknowledges.
    // Several writers run on a store that takes several transactions at
    // once; the `tending` one also looks after the store when idle.
    void Write(bool tending);
    // Renews the pages unless a rendering begun at or after `changed` has
    // finished meanwhile; raises what reading the records raised.
    void RenewPages(TClock::time_point changed = TClock::now());
    void RenewHeard(TClock::time_point changed);
    void Tend();
    void LogLine(const std::string& text);
    std::shared_ptr<const TPages> Pages();

    // The watchdog thread: ends connections past their deadline.
    void Watch();

    void Log(MHD_Connection* connection, const TRequest& request, int status, std::string_view text);
    void LogLine(const std::string& address, std::string_view method, std::string_view path, int status,
                 std::string_view text);

    std::string base;
    TRecordStore& store;
    const TRecordRules& rules;
    TServerLimits limits;
    unsigned ceiling = 0;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<TRequestGate> gate;

    std::mutex pagesMutex;
    std::shared_ptr<const TPages> pages;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<TJob> jobs;
    bool stopping = false;
    std::vector<std::thread> writers;

    std::mutex watchMutex;
    std::condition_variable watchWake;
    std::unordered_map<MHD_Connection*, TWatched> watched;
    bool watchStopping = false;
    std::thread watchdog;

    std::mutex logMutex;
    std::atomic<bool> lostLogged{false};

    void Reached();
    void Away(const std::string& why);
    std::atomic<bool> away{false};       // the database could not be reached at the last try
    std::atomic<bool> pagesStale{false}; // records were stored but the pages not renewed
    bool changeHeard = false;            // under jobsMutex: the store heard of a change
    TClock::time_point heardAt;          // under jobsMutex: when it last did
    // One rendering at a time; one begun after a change shows it, so a
    // writer whose commit such a rendering follows need not start its own.
    std::mutex renderMutex;
    std::condition_variable rendered;
    bool rendering = false;
    TClock::time_point renderedSince; // the start of the last rendering finished
};

MHD_Result TRecordsServer::TImpl::Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                         const char* version, const char* upload, std::size_t* uploadSize,
                                         void** context)
{
    auto& self = *static_cast<TImpl*>(cls);
    auto* request = static_cast<TRequest*>(*context);
    if (request == nullptr) {
        request = new TRequest; // freed when the library reports the request completed
        *context = request;
        request->Method = method != nullptr ? method : "";
        request->Path = url != nullptr ? url : "";
        return self.First(connection, *request, version);
    }
    if (request->State != TRequest::TState::Reading) {
        *uploadSize = 0;
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        // Chunked bodies carry no length up front: they are counted as they come.
        if (request->Body.size() + *uploadSize > self.limits.MaxBody) {
            return self.Refuse(connection, *request, MHD_HTTP_CONTENT_TOO_LARGE, "Content Too Large",
                               "the request body is larger than 4 KiB");
        }
        request->Body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    switch (request->Route) {
    case TRequest::TRoute::Submit: return self.Finish(connection, *request);
    case TRequest::TRoute::Page: return self.AnswerPage(connection, *request, false);
    case TRequest::TRoute::Json: return self.AnswerPage(connection, *request, true);
    case TRequest::TRoute::NotFound: break;
    }
    return self.Answer(connection, *request, MHD_HTTP_NOT_FOUND, "not found");
}

MHD_Result TRecordsServer::TImpl::First(MHD_Connection* connection, TRequest& request, const char* version)
{
    THeaderTally tally;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, TallyHeader, &tally);
    tally.Bytes += request.Method.size() + request.Path.size() + std::strlen(version != nullptr ? version : "") + 4;
    if (tally.Lines > limits.MaxHeaderLines || tally.Bytes > limits.MaxHeaderBytes) {
        return Answer(connection, request, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                      "the request header is larger than 16 KB or 64 lines", true);
    }
    // Two framings of one body let a proxy and this server read different
    // requests from the same bytes; neither is guessed at.
    const bool conflicting =
        std::adjacent_find(tally.ContentLengths.begin(), tally.ContentLengths.end(), std::not_equal_to<>()) !=
        tally.ContentLengths.end();
    if (conflicting || (!tally.ContentLengths.empty() && tally.TransferEncoding)) {
        return Answer(connection, request, MHD_HTTP_BAD_REQUEST, "conflicting Content-Length headers", true);
    }
    if (!tally.ContentLengths.empty()) {
        std::uint64_t length = 0;
        const std::string& text = tally.ContentLengths.front();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error == std::errc::result_out_of_range || (error == std::errc() && length > limits.MaxBody)) {
            return Answer(connection, request, MHD_HTTP_CONTENT_TOO_LARGE, "the request body is larger than 4 KiB",
                          true);
        }
    }

    const bool get = request.Method == MHD_HTTP_METHOD_GET || request.Method == MHD_HTTP_METHOD_HEAD;
    if (request.Method == MHD_HTTP_METHOD_POST && request.Path == base + "submit.php") {
        request.Route = TRequest::TRoute::Submit;
    } else if (get && request.Path == base) {
        request.Route = TRequest::TRoute::Page;
    } else if (get && request.Path == base + "records.json") {
        request.Route = TRequest::TRoute::Json;
    }
    // Answered once the body (if any) has been read: an answer queued now
    // would make the library close the connection rather than keep it.
    return MHD_YES;
}

MHD_Result TRecordsServer::TImpl::Finish(MHD_Connection* connection, TRequest& request)
{
    TCheckResult checked = rules.Check(request.Body, LocalNow());
    if (!checked.Record) {
        return Answer(connection, request, MHD_HTTP_BAD_REQUEST, checked.Reason);
    }
    checked.Record->Address = ClientAddress(connection);
    {
        const std::lock_guard lock(jobsMutex);
        if (!stopping) {
            // Suspended before the writer can see it, so that its resume
            // always follows.
            MHD_suspend_connection(connection);
            request.State = TRequest::TState::Waiting;
            jobs.push_back({std::move(*checked.Record), connection, &request});
            jobsReady.notify_one();
            return MHD_YES;
        }
    }
    return Answer(connection, request, MHD_HTTP_SERVICE_UNAVAILABLE, "the server is stopping; send the record again",
                  true);
}

MHD_Result TRecordsServer::TImpl::Refuse(MHD_Connection* connection, TRequest& request, int status,
                                         std::string_view reason, std::string_view text)
{
    request.State = TRequest::TState::Answered;
    Log(connection, request, status, text);
    // The library queues no answer once a body has begun, so this one is
    // written on the socket directly and the connection closed after it,
    // the rest of the body unread.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info != nullptr) {
        const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                                   "\r\nConnection: close\r\nContent-Type: " + PlainText +
                                   "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" +
                                   std::string(text);
        if (send(info->connect_fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
            shutdown(info->connect_fd, SHUT_WR);
        }
    }
    return MHD_NO;
}

MHD_Result TRecordsServer::TImpl::Answer(MHD_Connection* connection, TRequest& request, int status,
                                         const std::string& text, bool close)
{
    request.State = TRequest::TState::Answered;
    Log(connection, request, status, text);
    TAnswer answer(text, PlainText);
    if (close) {
        answer.Header(MHD_HTTP_HEADER_CONNECTION, "close");
    }
    return MHD_queue_response(connection, static_cast<unsigned>(status), answer.Response());
}

MHD_Result TRecordsServer::TImpl::AnswerPage(MHD_Connection* connection, TRequest& request, bool json)
{
    request.State = TRequest::TState::Answered;
    Log(connection, request, MHD_HTTP_OK, {});
    const auto current = Pages();
    return MHD_queue_response(connection, MHD_HTTP_OK, (json ? current->Json : current->Html).Response());
}

void TRecordsServer::TImpl::Completed(void* cls, MHD_Connection* connection, void** context,
                                      MHD_RequestTerminationCode)
{
    delete static_cast<TRequest*>(*context);
    *context = nullptr;
    // The next request on the connection has its own time from here.
    auto& self = *static_cast<TImpl*>(cls);
    const std::lock_guard lock(self.watchMutex);
    if (const auto found = self.watched.find(connection); found != self.watched.end()) {
        found->second.Deadline = TClock::now() + self.limits.RequestTime;
    }
}

void TRecordsServer::TImpl::Connected(void* cls, MHD_Connection* connection, void**,
                                      MHD_ConnectionNotificationCode code)
{
    auto& self = *static_cast<TImpl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const int own = info != nullptr ? fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0) : -1;
        if (own < 0) {
            // A connection the watchdog cannot bound is not served.
            if (info != nullptr) {
                shutdown(info->connect_fd, SHUT_RDWR);
            }
            return;
        }
        const std::lock_guard lock(self.watchMutex);
        self.watched[connection] = {own, TClock::now() + self.limits.RequestTime, false};
    } else {
        const std::lock_guard lock(self.watchMutex);
        if (const auto found = self.watched.find(connection); found != self.watched.end()) {
            close(found->second.Fd);
            self.watched.erase(found);
        }
    }
}

void TRecordsServer::TImpl::LibraryLog(void* cls, const char* format, va_list arguments)
{
    auto& self = *static_cast<TImpl*>(cls);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string_view message(text);
    while (!message.empty() && message.back() == '\n') {
        message.remove_suffix(1);
    }
    // The library takes each connection for TCP, but it reads it from a
    // local socket pair, where the TCP options it tries do not exist and the
    // gate passes every byte on at once: these say nothing about a client.
    for (const std::string_view local : {"Setting TCP_NODELAY option", "Setting TCP_CORK option",
                                         "Failed to push the data from buffers to the network"}) {
        if (message.starts_with(local)) {
            return;
        }
    }
    std::string line = LocalTimeText() + " " + Printable(message, 300) + "\n";
    const std::lock_guard lock(self.logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void TRecordsServer::TImpl::Log(MHD_Connection* connection, const TRequest& request, int status,
                                std::string_view text)
{
    LogLine(ClientAddress(connection), request.Method, request.Path, status, text);
}

void TRecordsServer::TImpl::LogLine(const std::string& address, std::string_view method, std::string_view path,
                                    int status, std::string_view text)
{
    std::string line = LocalTimeText() + " " + address + " " + Printable(method, 16) + " " + Printable(path, 200) +
                       " " + std::to_string(status);
    if (status >= 400) {
        line += " " + Printable(text, 120);
    }
    line += "\n";
    const std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::shared_ptr<const TPages> TRecordsServer::TImpl::Pages()
{
    const std::lock_guard lock(pagesMutex);
    return pages;
}

void TRecordsServer::TImpl::RenewPages(TClock::time_point changed)
{
    std::unique_lock lock(renderMutex);
    while (renderedSince < changed) {
        if (rendering) {
            rendered.wait(lock);
            continue;
        }
        rendering = true;
        const TClock::time_point started = TClock::now();
        lock.unlock();
        try {
            std::vector<TPuzzleRanking> rankings;
            for (std::int32_t level = 1; level <= 10; ++level) {
                rankings.push_back({level, rules.Optimum(level), store.Best(level, 10)});
            }
            auto renewed =
                std::make_shared<const TPages>(RenderRankingHtml(rankings), RenderRankingJson(rankings));
            const std::lock_guard pagesLock(pagesMutex);
            pages = std::move(renewed);
        } catch (...) {
            lock.lock();
            rendering = false;
            rendered.notify_all();
            throw;
        }
        lock.lock();
        rendering = false;
        renderedSince = started;
        rendered.notify_all();
    }
}

void TRecordsServer::TImpl::Write(bool tending)
{
    // One transaction, and so one sync, for every record that arrived while
    // the previous one was being written.
    constexpr std::size_t MaxBatch = 256;
    for (;;) {
        std::vector<TJob> batch;
        {
            std::unique_lock lock(jobsMutex);
            // Idle, the writer looks each second for changes made elsewhere
            // (moderation) and for a log that is no longer the file's.
            for (;;) {
                const bool woken = jobsReady.wait_for(lock, std::chrono::seconds(1),
                                                      [&] { return stopping || !jobs.empty() || changeHeard; });
                const bool heard = changeHeard && jobs.empty() && !stopping;
                if (woken && !heard) {
                    break;
                }
                if (heard) {
                    changeHeard = false;
                    // Under load, the pages renewed after each batch stored
                    // mostly cover what the other servers announce.
                    const TClock::time_point changed = heardAt;
                    lock.unlock();
                    RenewHeard(changed);
                    lock.lock();
                } else if (tending) {
                    lock.unlock();
                    Tend();
                    lock.lock();
                }
            }
            changeHeard = false;
            if (jobs.empty()) {
                return; // stopping, and every record taken has been answered
            }
            while (!jobs.empty() && batch.size() < MaxBatch) {
                batch.push_back(std::move(jobs.front()));
                jobs.pop_front();
            }
        }
        std::vector<TRecord> records;
        for (const TJob& job : batch) {
            records.push_back(job.Record);
        }
        std::string failure;
        bool unavailable = false;
        std::vector<TAddResult> added;
        TClock::time_point committed;
        try {
            added = store.AddAll(records);
            committed = TClock::now();
            Reached();
            // The commit went to the files this process holds open; only if
            // a restart will read them is it acknowledged.
            if (!store.Durable()) {
                failure = "the record could not be stored: the records file or its log has been moved or removed";
            }
        } catch (const ERecordStoreUnavailable& error) {
            Away(error.what());
            unavailable = true;
            failure = "the records cannot be stored just now; send the record again in a moment";
        } catch (const std::exception& error) {
            failure = std::string("the record could not be stored: ") + error.what();
        }
        if (failure.empty()) {
            // The records are kept whatever becomes of the pages; stale
            // pages are renewed at the next look.
            try {
                RenewPages(committed);
                pagesStale = false;
            } catch (const ERecordStoreUnavailable& error) {
                Away(error.what());
                pagesStale = true;
            } catch (const std::exception& error) {
                LogLine(std::string("cannot read the records: ") + error.what());
                pagesStale = true;
            }
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const TJob& job = batch[i];
            int status = unavailable ? MHD_HTTP_SERVICE_UNAVAILABLE : MHD_HTTP_INTERNAL_SERVER_ERROR;
            std::string text = failure;
            std::string retryAfter = unavailable ? "5" : "";
            if (failure.empty()) {
                using TOutcome = TAddResult::TOutcome;
                const TAddResult& result = added.at(i);
                // A record sent again is kept once and still acknowledged.
                status = result.Outcome == TOutcome::Stored || result.Outcome == TOutcome::AlreadyThere
                             ? MHD_HTTP_OK
                         : result.Outcome == TOutcome::TooFast ? MHD_HTTP_TOO_MANY_REQUESTS
                                                               : MHD_HTTP_FORBIDDEN;
                text = status == MHD_HTTP_OK ? std::string("OK") : result.Reason;
                if (result.Outcome == TOutcome::TooFast) {
                    retryAfter = std::to_string(result.RetryAfter.count());
                }
            }
            job.Request->State = TRequest::TState::Answered;
            Log(job.Connection, *job.Request, status, text);
            TAnswer answer(text, PlainText);
            if (!retryAfter.empty()) {
                answer.Header(MHD_HTTP_HEADER_RETRY_AFTER, retryAfter.c_str());
            }
            MHD_queue_response(job.Connection, static_cast<unsigned>(status), answer.Response());
            MHD_resume_connection(job.Connection);
        }
    }
}

void TRecordsServer::TImpl::Tend()
{
    try {
        // A lost log is mended here too, so that records acknowledged before
        // the loss reach the main file without waiting for the next one.
        const bool durable = store.Durable();
        if (!durable && !lostLogged.exchange(true)) {
            LogLine("the records file has been moved or removed: records are refused until the server is restarted");
        }
        if (durable) {
            lostLogged = false;
        }
        // While the database is away the pages keep their last rendering,
        // and one read a second finds out when it is back.
        if (store.ChangedElsewhere() || pagesStale || away) {
            RenewPages();
            pagesStale = false;
            Reached();
        }
    } catch (const ERecordStoreUnavailable& error) {
        Away(error.what());
    } catch (const std::exception& error) {
        LogLine(std::string("cannot read the records: ") + error.what());
    }
}

void TRecordsServer::TImpl::RenewHeard(TClock::time_point changed)
{
    try {
        RenewPages(changed);
        pagesStale = false;
        Reached();
    } catch (const ERecordStoreUnavailable& error) {
        Away(error.what());
    } catch (const std::exception& error) {
        LogLine(std::string("cannot read the records: ") + error.what());
    }
}

void TRecordsServer::TImpl::Reached()
{
    if (away.exchange(false)) {
        LogLine("the database answers again: records are taken");
    }
}

void TRecordsServer::TImpl::Away(const std::string& why)
{
    if (!away.exchange(true)) {
        LogLine("the database cannot be reached (" + why +
                "): records are refused with 503 and the last pages served until it answers");
    }
}

void TRecordsServer::TImpl::LogLine(const std::string& text)
{
    const std::string line = LocalTimeText() + " " + Printable(text, 300) + "\n";
    const std::lock_guard lock(logMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void TRecordsServer::TImpl::Watch()
{
    std::unique_lock lock(watchMutex);
    while (!watchStopping) {
        watchWake.wait_for(lock, std::chrono::milliseconds(200));
        const auto now = TClock::now();
        for (auto& [connection, entry] : watched) {
            if (!entry.Cut && entry.Deadline < now) {
                shutdown(entry.Fd, SHUT_RDWR);
                entry.Cut = true;
            }
        }
    }
}

TRecordsServer::TRecordsServer(std::string siteBase, TRecordStore& records, const TRecordRules& recordRules,
                               const TServerLimits& limits)
    : impl(std::make_unique<TImpl>(std::move(siteBase), records, recordRules, limits))
{
    impl->ceiling = limits.Connections != 0 ? limits.Connections : CeilingFromFileLimit();
}

TRecordsServer::~TRecordsServer()
{
    Stop();
}

unsigned TRecordsServer::ConnectionCeiling() const
{
    return impl->ceiling;
}

void TRecordsServer::Start(int listenSocket)
{
    impl->RenewPages();
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG |
                     MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC;
    // The library sees only what the gate has let through: a header within
    // its limits and a body of at most MaxBody. Its memory per connection
    // holds those and the answer's header. Above 32 KiB the library maps that
    // memory from the system for each connection, so pages no request touches
    // cost nothing and all of it goes back when the connection ends; below,
    // it comes from the heap, where the churn of refused connections leaves
    // it resident (2,160 connections: 57 MB against 47 MB).
    const std::size_t connectionMemory =
        std::max<std::size_t>(impl->limits.MaxHeaderBytes + impl->limits.MaxBody + 8 * 1024, 40 * 1024);
    impl->daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &TImpl::Access, impl.get(),
        MHD_OPTION_EXTERNAL_LOGGER, &TImpl::LibraryLog, impl.get(),
        MHD_OPTION_THREAD_POOL_SIZE, 2u,
        // The gate holds the connections to the ceiling and to the limit per
        // address; the library's own bound only leaves room for connections
        // it has not finished closing yet.
        MHD_OPTION_CONNECTION_LIMIT, 2 * impl->ceiling + 64,
        MHD_OPTION_CONNECTION_TIMEOUT, impl->limits.IdleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemory,
        MHD_OPTION_NOTIFY_COMPLETED, &TImpl::Completed, impl.get(),
        MHD_OPTION_NOTIFY_CONNECTION, &TImpl::Connected, impl.get(),
        MHD_OPTION_END);
    if (impl->daemon == nullptr) {
        close(listenSocket);
        throw std::runtime_error("cannot start serving (see the log above)");
    }
    TImpl& self = *impl;
    impl->gate = std::make_unique<TRequestGate>(
        TScreenLimits{impl->limits.MaxHeaderBytes, impl->limits.MaxHeaderLines, impl->limits.MaxBody}, impl->ceiling,
        impl->limits.PerAddress, [&self](int fd, const sockaddr* address, socklen_t length) {
            return MHD_add_connection(self.daemon, fd, address, length) == MHD_YES;
        },
        [&self](const std::string& address, const TRequestScreen& screen, const TRefusal& refusal) {
            self.LogLine(address, screen.Method(), screen.Target(), refusal.Status, refusal.Text);
        });
    impl->gate->Start(listenSocket);
    impl->store.WhenChanged([&self] {
        {
            const std::lock_guard lock(self.jobsMutex);
            self.changeHeard = true;
            self.heardAt = TClock::now();
        }
        self.jobsReady.notify_one();
    });
    for (unsigned i = 0; i < std::max(1u, impl->store.Concurrency()); ++i) {
        impl->writers.emplace_back([this, i] { impl->Write(i == 0); });
    }
    impl->watchdog = std::thread([this] { impl->Watch(); });
}

void TRecordsServer::Stop()
{
    if (impl->daemon == nullptr) {
        return;
    }
    {
        const std::lock_guard lock(impl->jobsMutex);
        impl->stopping = true;
    }
    impl->jobsReady.notify_all();
    // The writer finishes what it has taken and resumes every connection it
    // suspended: the library must not be stopped with one still suspended.
    for (std::thread& writer : impl->writers) {
        writer.join();
    }
    impl->writers.clear();
    impl->store.WhenChanged({});
    // No new connection reaches the library once it stops.
    impl->gate->Stop();
    MHD_stop_daemon(impl->daemon);
    impl->daemon = nullptr;
    {
        const std::lock_guard lock(impl->watchMutex);
        impl->watchStopping = true;
        for (auto& [connection, entry] : impl->watched) {
            close(entry.Fd);
        }
        impl->watched.clear();
    }
    impl->watchWake.notify_all();
    impl->watchdog.join();
}
