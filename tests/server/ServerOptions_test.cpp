// Command-line options of the records server, and the request exactly as the
// game's own HTTP/1.0 client writes it.

#include "LoadRun.h"
#include "RecordsServer.h"
#include "ServerProcess.h"
#include "records/RecordCode.h"

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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

    const auto defaults = ParseServerOptions({}, error);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->Port, 8080);
    EXPECT_EQ(defaults->Base, "/morvask/");
    EXPECT_EQ(defaults->Bind, "127.0.0.1");
    EXPECT_EQ(defaults->Database, DefaultDatabasePath());
}

TEST(ServerOptions, RefusesMistakes)
{
    const std::vector<std::vector<std::string>> mistakes = {
        {"--port", "65536"}, {"--port", "80x"}, {"--port", "-1"}, {"--port"},          {"--base", "morvask/"},
        {"--base", "/morvask"}, {"--base=/a b/"}, {"--db="},       {"--verbose"},       {"9090"},
    };
    for (const auto& arguments : mistakes) {
        std::string error;
        EXPECT_FALSE(ParseServerOptions(arguments, error).has_value()) << arguments.front();
        EXPECT_FALSE(error.empty()) << arguments.front();
    }
}

TEST(ServerOptions, DefaultDatabaseLiesInTheUserDataDirectory)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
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
            EXPECT_EQ(send(fd, piece.data(), piece.size(), MSG_NOSIGNAL), static_cast<ssize_t>(piece.size()));
            usleep(50000);
        }
        char buffer[4096];
        ssize_t got = 0;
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
    TServerProcess server(MORVASK_RECORDS_SERVER, folder.filePath("records.sqlite").toStdString(),
                          folder.filePath("server.log").toStdString());
    const std::string stamp = "20240315101500";
    struct TCase {
        const char* Label;
        std::string Name;
        bool Split; // header and body in separate writes
    };
    for (const TCase& c : {TCase{"one write", "Ann Lee", false}, TCase{"header, then body", "Bo & Co", true}}) {
        const std::string body = RecordQuery(c.Name, 3, 57, stamp, RecordCode(stamp, 3, 57));
        const std::string header = "POST /morvask/submit.php HTTP/1.0\r\n"
                                   "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "User-Agent: Mozilla/3.0 (compatible)\r\n"
                                   "Host: 127.0.0.1\r\n"
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        const std::string answer =
            Exchange(server.Port(), c.Split ? std::vector<std::string>{header, body} : std::vector<std::string>{header + body});
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ") || answer.starts_with("HTTP/1.0 200 ")) << c.Label << ": " << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\nOK")) << c.Label << ": " << answer;
        EXPECT_EQ(answer.find("Location:"), std::string::npos) << c.Label;
    }
    httplib::Client client("127.0.0.1", server.Port());
    const auto json = client.Get("/morvask/records.json");
    ASSERT_TRUE(json);
    EXPECT_NE(json->body.find("\"Ann Lee\""), std::string::npos);
    EXPECT_NE(json->body.find("\"Bo \\u0026 Co\""), std::string::npos);
}

} // namespace
