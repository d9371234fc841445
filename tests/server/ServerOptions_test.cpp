// Command-line options of the records server, and the request exactly as the
// game's own HTTP/1.0 client writes it.

#include "Hostile.h"
#include "LoadRun.h"
#include "RecordsServer.h"
#include "ServerProcess.h"
#include "recordcode/RecordCode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

TEST(ServerOptions, ReadsEveryOptionInBothSpellings)
{
    std::string error;
    const auto options = ParseServerOptions({"--port", "9090", "--base=/r/", "--db", "/tmp/x.sqlite", "--bind=0.0.0.0"},
                                            error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->Port, 9090);
    EXPECT_EQ(options->Base, "/r/");
    EXPECT_EQ(options->Database, "/tmp/x.sqlite");
    EXPECT_EQ(options->Bind, "0.0.0.0");

    // With an empty argument list, parsing must still succeed and fill in every default. The
    // default database is compared with DefaultDatabasePath() rather than a fixed path, so the
    // check follows the environment of the run.
    const auto defaults = ParseServerOptions({}, error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->Port, 7482);
    EXPECT_EQ(defaults->Base, "/morvask/");
    EXPECT_EQ(defaults->Bind, "127.0.0.1");
    EXPECT_EQ(defaults->Database, DefaultDatabasePath());
}

TEST(ServerOptions, RefusesMistakes)
{
    // Each inner list is one whole command line that must be refused. The cases are a port above
    // 65535, trailing letters, a negative port and a missing value; a base lacking its leading or
    // trailing slash or holding a space; an empty --db; an unknown option; a bare word; and
    // connection counts of 0, 65 or with trailing letters.
    const std::vector<std::vector<std::string>> mistakes = {
        {"--port", "65536"}, {"--port", "80x"}, {"--port", "-1"}, {"--port"},          {"--base", "morvask/"},
        {"--base", "/morvask"}, {"--base=/a b/"}, {"--db="},       {"--verbose"},       {"9090"},
        {"--connections", "0"}, {"--connections", "65"}, {"--connections=4x"},
    };
    for (const auto& arguments : mistakes) {
        std::string error;
        // The first word labels the failing case. The error must also be non-empty, so no refusal
        // in the list is silent.
        EXPECT_FALSE(ParseServerOptions(arguments, error).has_value()) << arguments.front();
        EXPECT_FALSE(error.empty()) << arguments.front();
    }
}

// Sets or clears PG* variables for one scope, and puts them back after.
class TPgEnvironment {
public:
    // Saves, then clears, all four of PGHOST, PGHOSTADDR, PGDATABASE and PGSERVICE before setting
    // the requested values. Each case therefore sees only its own variables, whatever the machine
    // running the tests has set.
    explicit TPgEnvironment(const std::vector<std::pair<const char*, const char*>>& values)
    {
        for (const char* name : {"PGHOST", "PGHOSTADDR", "PGDATABASE", "PGSERVICE"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so the destructor can tell it apart from one
            // set to the empty string; the case with an empty PGHOST relies on that difference.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            setenv(name, value, 1);
        }
    }
    // Puts each saved variable back: set again when it had a value, removed when it had none.
    ~TPgEnvironment()
    {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // One entry per cleared variable: its name and the value it had before, if any.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(ServerOptions, PostgresqlIsChosenByItsAddressOrByTheEnvironmentWhenNoFileIsGiven)
{
    // Database holds the expected value; it is empty when the environment alone chooses
    // PostgreSQL.
    struct TCase {
        std::vector<std::string> Arguments;
        std::vector<std::pair<const char*, const char*>> Environment;
        bool Postgres;
        std::string Database; // "default": the default file
        int Connections;
    };
    const std::vector<TCase> cases = {
        {{"--db", "postgresql://records@db.example/morvask"}, {}, true, "postgresql://records@db.example/morvask", 4},
        {{"--db=postgres://db.example/morvask", "--connections", "12"}, {}, true, "postgres://db.example/morvask", 12},
        {{"--db", "/srv/postgresql/records.sqlite"}, {}, false, "/srv/postgresql/records.sqlite", 4},
        {{}, {{"PGHOST", "/run/postgresql"}}, true, "", 4},
        {{}, {{"PGDATABASE", "morvask"}}, true, "", 4},
        {{}, {{"PGSERVICE", "records"}}, true, "", 4},
        {{"--db", "/tmp/r.sqlite"}, {{"PGHOST", "db.example"}}, false, "/tmp/r.sqlite", 4},
        {{}, {{"PGHOST", ""}}, false, "default", 4},
        {{}, {{"PGUSER", "records"}}, false, "default", 4},
    };
    for (const TCase& c : cases) {
        // Built inside the loop, so each case's variables are undone before the next case sets its
        // own.
        const TPgEnvironment environment(c.Environment);
        std::string error;
        const auto options = ParseServerOptions(c.Arguments, error);
        // Gives labels such as "--db with PGHOST" or "no option with PGSERVICE", so a failure
        // names its case.
        const std::string label = (c.Arguments.empty() ? std::string("no option") : c.Arguments.front()) +
                                  (c.Environment.empty() ? "" : std::string(" with ") + c.Environment.front().first);
        ASSERT_TRUE(options.has_value()) << label << ": " << error;
        EXPECT_EQ(options->Postgres, c.Postgres) << label;
        EXPECT_EQ(options->Database, c.Database == "default" ? DefaultDatabasePath() : c.Database) << label;
        EXPECT_EQ(options->Connections, c.Connections) << label;
    }
}

// With XDG_DATA_HOME=/data/home the path is /data/home/morvask/records.sqlite. With it unset, the
// path falls back to $HOME/.local/share/morvask/records.sqlite, and the test expects "." when HOME
// is missing.
TEST(ServerOptions, DefaultDatabaseLiesInTheUserDataDirectory)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the pointer getenv returns may not survive the setenv on the same
    // variable.
    const std::string restore = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultDatabasePath(), "/data/home/morvask/records.sqlite");
    unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : ".";
    EXPECT_EQ(DefaultDatabasePath(), home + "/.local/share/morvask/records.sqlite");
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    }
}

// Sends bytes in the given pieces and reads until the server closes the
// connection; empty when it does not close within three seconds.
std::string Exchange(int port, const std::vector<std::string>& pieces)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (const auto& piece : pieces) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE, which would end the test binary.
            EXPECT_EQ(send(fd, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
            // The 50 ms pause gives the server time to read each piece on its own, so a header and
            // body sent apart reach it apart.
            usleep(50000);
        }
        char buffer[4096];
        ssize_t got = 0;
        // Reading ends only when recv returns 0, the server's orderly close. A non-empty answer
        // therefore also proves the connection was closed.
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        if (got < 0) {
            answer.clear(); // timed out: the connection stayed open
        }
    }
    close(fd);
    return answer;
}

TEST(GameRequest, HttpOneZeroPostIsStoredAndTheConnectionClosed)
{
    QTemporaryDir folder;
    // Declared after the folder, so the server is stopped before the folder and its database and
    // log are removed.
    TServerProcess server(MORVASK_RECORDS_SERVER, folder.filePath("records.sqlite").toStdString(),
                          folder.filePath("server.log").toStdString());
    const std::string stamp = RecentStamp();
    struct TCase {
        const char* Label;
        std::string Name;
        bool Split; // header and body in separate writes
    };
    for (const TCase& c : {TCase{"one write", "Ann Lee", false}, TCase{"header, then body", "Bo & Co", true}}) {
        // The record code is computed from the same stamp, level and steps the query carries, so
        // its fields and code agree.
        const std::string body = RecordQuery(c.Name, 3, 57, stamp, RecordCode(stamp, 3, 57));
        // Content-Length is counted from the body as built, so it is right in both the one-write
        // and split cases.
        const std::string header = "POST /morvask/submit.php HTTP/1.0\r\n"
                                   "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "User-Agent: Mozilla/3.0 (compatible)\r\n"
                                   "Host: 127.0.0.1\r\n"
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        const std::string answer =
            Exchange(server.Port(), c.Split ? std::vector<std::string>{header, body} : std::vector<std::string>{header + body});
        // Either HTTP version is accepted in the status line; only the 200 matters.
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ") || answer.starts_with("HTTP/1.0 200 ")) << c.Label << ": " << answer;
        // The reply must end with the blank line after the headers followed by exactly "OK". Since
        // Exchange returns empty unless the server closed, this also checks the close.
        EXPECT_TRUE(answer.ends_with("\r\n\r\nOK")) << c.Label << ": " << answer;
        // No Location header: the game's request is answered directly, with no redirect.
        EXPECT_EQ(answer.find("Location:"), std::string::npos) << c.Label;
    }
    httplib::Client client("127.0.0.1", server.Port());
    const auto json = client.Get("/morvask/records.json");
    ASSERT_TRUE(json);
    EXPECT_NE(json->body.find("\"Ann Lee\""), std::string::npos);
    EXPECT_NE(json->body.find("\"Bo \\u0026 Co\""), std::string::npos);
}

} // namespace

namespace {

// A port of 127.0.0.1 that was free when asked.
int FreePort()
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads. Closing
    // releases it, so another process may take it before it is used.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[1024];
    // Reads until end of file or an error. On a pipe, end of file comes only once every write end
    // is closed.
    for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    // Gives an empty string when the file cannot be opened, for example when no log was written.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// systemd-socket-activate listens on the chosen port and hands that socket to the server. The test
// checks that the server answers on the handed-over socket, prints its address, and ends with
// status 0 on SIGTERM.
TEST(SocketActivation, HandedOverSocketIsServedAsItIs)
{
    const char* activate = "/usr/bin/systemd-socket-activate";
    // Skips rather than fails on machines without the activation tool.
    if (access(activate, X_OK) != 0) {
        GTEST_SKIP() << activate << " is missing (package systemd)";
    }
    QTemporaryDir folder;
    const int port = FreePort();
    const std::string database = folder.filePath("records.sqlite").toStdString();
    const std::string log = folder.filePath("server.log").toStdString();
    // --bind and --port name another address: a server that ignored the
    // handed-over socket would listen there and leave ours unanswered.
    std::vector<std::string> arguments{activate, "-l", "127.0.0.1:" + std::to_string(port), MORVASK_RECORDS_SERVER,
                                       "--db", database, "--bind", "127.0.0.9", "--port", std::to_string(port)};
    // The argv pointers point into `arguments`, which stays alive through the spawn; the trailing
    // nullptr ends the list, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int output[2];
    // Both pipe ends close on exec. Only the dup2 copy becomes the child's stdout, so when the
    // child exits no stray write end keeps ReadAll waiting.
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // The child's stderr is appended to the log file, which failure messages below print.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, activate, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);

    // The server starts at the first connection, on the socket already listening.
    const std::string stamp = RecentStamp();
    const std::string body = RecordQuery("Socket", 4, 40, stamp, RecordCode(stamp, 4, 40));
    const std::string post = "POST /morvask/submit.php HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // Retries for up to 8 s while the exchange gives status 0, pausing 100 ms between tries.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    TReply stored;
    while (stored.Status == 0 && std::chrono::steady_clock::now() < until) {
        stored = Exchange("127.0.0.1", port, post, 4000);
        if (stored.Status == 0) {
            usleep(100000); // not listening yet
        }
    }
    // The server log is appended so a failure shows why it did not store the record.
    EXPECT_EQ(stored.Status, 200) << stored.Raw << ReadFile(QString::fromStdString(log));
    // A second connection to the same port reads the stored record back through the handed-over
    // socket.
    const TReply page = Exchange("127.0.0.1", port, "GET /morvask/records.json HTTP/1.0\r\n\r\n", 3000);
    EXPECT_NE(page.Raw.find("\"Socket\""), std::string::npos) << page.Raw;

    const auto start = std::chrono::steady_clock::now();
    // After SIGTERM, waitpid is polled every 10 ms for up to 5 s.
    kill(pid, SIGTERM);
    int status = -1;
    while (waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        usleep(10000);
    }
    // Past 5 s the process is killed and reaped, so it does not outlive the test, and the test
    // fails.
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(5)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the server did not end on SIGTERM";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string said = ReadAll(output[0]);
    close(output[0]);
    EXPECT_NE(said.find("listening on http://127.0.0.1:" + std::to_string(port) + "/morvask/"), std::string::npos)
        << said;
}

TEST(Startup, ADatabaseThatCannotBeWrittenIsReportedBeforeServing)
{
    struct TCase {
        const char* Label;
        const char* Locked; // what is made immutable: "file" or "folder"
    };
    for (const TCase& c : {TCase{"the file", "file"}, TCase{"its folder", "folder"}}) {
        QTemporaryDir folder;
        const QString data = folder.filePath("data");
        QDir().mkpath(data);
        const std::string database = (data + "/records.sqlite").toStdString();
        const std::string log = folder.filePath("server.log").toStdString();
        {
            // Scoped, so this server has stopped before the file or folder is locked, leaving the
            // file created.
            TServerProcess first(MORVASK_RECORDS_SERVER, database, log); // creates the file
        }
        // In "file" cases the database file is locked; otherwise the data folder holding it is
        // locked.
        const std::string locked = std::string(c.Locked) == "file" ? database : data.toStdString();
        // Root writes through file modes; only the immutable attribute stops it.
        if (std::system(("chattr +i '" + locked + "' 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "this file system has no immutable attribute";
        }
        // A start that fails shows as std::runtime_error thrown by the TServerProcess constructor.
        bool started = true;
        try {
            TServerProcess second(MORVASK_RECORDS_SERVER, database, log);
        } catch (const std::runtime_error&) {
            started = false;
        }
        // The attribute is cleared before the expectations run and before the temporary folder is
        // removed, since an immutable entry could not be deleted.
        std::system(("chattr -i '" + locked + "'").c_str());
        EXPECT_FALSE(started) << c.Label;
        const std::string said = ReadFile(QString::fromStdString(log));
        // The log must hold a line with the program's "morvask-records: " prefix, so the failure
        // was reported before the process ended.
        EXPECT_NE(said.find("morvask-records: "), std::string::npos) << c.Label << ": " << said;
    }
}
