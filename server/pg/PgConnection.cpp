#include "PgConnection.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

// SQLSTATEs that say "not now" rather than "never": the connection or the
// server is going away, starting, out of room, or reads only (a standby).
bool MeansUnavailable(const char* state)
{
    if (state == nullptr) {
        return true; // no answer from the server at all
    }
    const std::string code(state);
    return code.rfind("08", 0) == 0 || code.rfind("53", 0) == 0 || code.rfind("57P", 0) == 0 ||
           code == "25006";
}

std::string Trimmed(const char* message)
{
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // libpq's messages span lines; a log line must stay one line.
    for (char& c : text) {
        if (c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

TPgResult::~TPgResult() { PQclear(result); }

TPgResult& TPgResult::operator=(TPgResult&& other) noexcept
{
    if (this != &other) {
        PQclear(result);
        result = other.result;
        other.result = nullptr;
    }
    return *this;
}

int TPgResult::Rows() const { return result != nullptr ? PQntuples(result) : 0; }

bool TPgResult::IsNull(int row, int column) const { return PQgetisnull(result, row, column) != 0; }

std::string TPgResult::Text(int row, int column) const
{
    return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

long long TPgResult::Integer(int row, int column) const
{
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

long long TPgResult::Affected() const
{
    const char* tuples = result != nullptr ? PQcmdTuples(result) : "";
    return *tuples == '\0' ? 0 : std::strtoll(tuples, nullptr, 10);
}

TPgConnection::TPgConnection(std::string databaseAddress, std::chrono::milliseconds timeLimit)
    : address(std::move(databaseAddress)), deadline(timeLimit)
{
    // A mistyped address is the operator's to mend, not a database that
    // may come back: it must not be retried as if it were.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
    if (options == nullptr) {
        const std::string message = error != nullptr ? Trimmed(error) : "out of memory";
        PQfreemem(error);
        throw EPgStore("the database address is not valid: " + message);
    }
    PQconninfoFree(options);
    Open();
}

TPgConnection::~TPgConnection() { Close(); }

void TPgConnection::Close()
{
    PQfinish(connection);
    connection = nullptr;
}

bool TPgConnection::IsOpen() const { return connection != nullptr && PQstatus(connection) == CONNECTION_OK; }

int TPgConnection::Socket() const { return IsOpen() ? PQsocket(connection) : -1; }

void TPgConnection::Broken(const std::string& what)
{
    const std::string message = what + ": " + (connection != nullptr ? Trimmed(PQerrorMessage(connection)) : "");
    Close();
    throw EPgUnavailable(message);
}

void TPgConnection::WaitFor(bool writing, std::chrono::steady_clock::time_point until)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Close();
            throw EPgUnavailable("the database did not answer within " + std::to_string(deadline.count()) + " ms");
        }
        pollfd watched{PQsocket(connection), static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        const int ready = poll(&watched, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return;
        }
        if (ready < 0 && errno != EINTR) {
            Broken(std::string("cannot wait for the database: ") + std::strerror(errno));
        }
    }
}

void TPgConnection::Open()
{
    Close();
    const auto until = std::chrono::steady_clock::now() + deadline;
    // A URI and "key=value" text are both accepted here; empty means PG*.
    connection = PQconnectStart(address.c_str());
    if (connection == nullptr) {
        throw EPgUnavailable("cannot connect to the database: out of memory");
    }
    if (PQstatus(connection) == CONNECTION_BAD) {
        Broken("cannot connect to the database");
    }
    for (PostgresPollingStatusType state = PGRES_POLLING_WRITING; state != PGRES_POLLING_OK;) {
        if (state == PGRES_POLLING_FAILED) {
            Broken("cannot connect to the database");
        }
        WaitFor(state == PGRES_POLLING_WRITING, until);
        state = PQconnectPoll(connection);
    }
    // NOTICEs ("already exists, skipping") would land on standard error,
    // outside the server's log; nothing in them needs acting on.
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    if (PQsetnonblocking(connection, 1) != 0) {
        Broken("cannot use the database connection");
    }
    for (const std::string& statement : onConnect) {
        Exec(statement);
    }
}

void TPgConnection::EnsureOpen()
{
    // An idle connection may have been ended by a restart of the database
    // since its last use; reading what is waiting finds that out before a
    // statement is sent into it, so the first request after a restart need
    // not be refused.
    if (connection != nullptr && PQstatus(connection) == CONNECTION_OK &&
        PQtransactionStatus(connection) == PQTRANS_IDLE) {
        if (PQconsumeInput(connection) == 0) {
            Close();
        }
    }
    if (!IsOpen()) {
        Open();
    }
}

TPgResult TPgConnection::Exec(const std::string& sql, const std::vector<TPgParam>& params)
{
    if (!IsOpen()) {
        // Inside a transaction this cannot silently reconnect: what was done
        // before in it is gone, so only an idle use reopens (EnsureOpen).
        Broken("the database connection was lost");
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    int sent = 0;
    if (params.empty()) {
        sent = PQsendQuery(connection, sql.c_str());
    } else {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const TPgParam& param : params) {
            values.push_back(param ? param->c_str() : nullptr);
        }
        sent = PQsendQueryParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    }
    if (sent == 0) {
        Broken("cannot send to the database");
    }
    for (int flushed = PQflush(connection); flushed != 0; flushed = PQflush(connection)) {
        if (flushed < 0) {
            Broken("cannot send to the database");
        }
        WaitFor(true, until);
        if (PQconsumeInput(connection) == 0) {
            Broken("cannot read from the database");
        }
    }
    TPgResult last;
    std::string error;
    bool unavailable = false;
    for (;;) {
        while (PQisBusy(connection) != 0) {
            WaitFor(false, until);
            if (PQconsumeInput(connection) == 0) {
                Broken("cannot read from the database");
            }
        }
        PGresult* result = PQgetResult(connection);
        if (result == nullptr) {
            break;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
            if (error.empty()) {
                error = Trimmed(PQresultErrorMessage(result));
                unavailable = MeansUnavailable(PQresultErrorField(result, PG_DIAG_SQLSTATE));
            }
            PQclear(result);
            continue;
        }
        last = TPgResult(result);
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        Broken(error.empty() ? "the database connection was lost" : error);
    }
    if (!error.empty()) {
        if (unavailable) {
            Close();
            throw EPgUnavailable(error);
        }
        throw EPgStore(error);
    }
    return last;
}

std::vector<std::pair<std::string, std::string>> TPgConnection::TakeNotifications()
{
    if (!IsOpen() || PQconsumeInput(connection) == 0 || PQstatus(connection) != CONNECTION_OK) {
        Broken("the database connection was lost");
    }
    std::vector<std::pair<std::string, std::string>> arrived;
    while (PGnotify* notice = PQnotifies(connection)) {
        arrived.emplace_back(notice->relname, notice->extra);
        PQfreemem(notice);
    }
    return arrived;
}
