/*
 * Tests for the HTTP client against a local test server. Each test wraps a request body in a
 * TPost, points the client at a server address and blocks in PostAndWait. It then checks the bytes
 * the server recorded and what the client reports: status, reason phrase, header lines, body count
 * and state. A failed connection shows as ConnectionFailed with status 404 and a reason phrase. A
 * protocol or usage fault is thrown as an EHttpError, which ErrorOf turns into its message.
 */
#include "records/HttpClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "FakeHostLookup.h"
#include "TestServer.h"

namespace {

// No Content-Length is given, so the status, reason and Content-Type come from the header alone;
// tests use it where only a plain 200 answer is needed.
const QByteArray okResponse = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html></html>";

// A client with a short time limit, so that a fault shows as a failure and not a hang.
struct TPost {
    // Members are built in declaration order and destroyed in reverse. So data exists before the
    // stream points at it, and the client, which is handed the stream, is destroyed before the
    // stream and the buffer it reads from.
    explicit TPost(const QByteArray& body) : data(body)
    {
        stream.setBuffer(&data);
        stream.open(QIODevice::ReadOnly);
        // A limit well under a test's own runtime, so a server that never answers ends the post
        // with a timeout rather than hanging the run.
        client.TimeoutMs = 5000;
        client.SetSendStream(&stream);
    }
    // PostAndWait returns only when the exchange is over, successfully or not; an EHttpError
    // raised inside it passes on to the caller.
    void Run(const QString& url)
    {
        client.URL = url;
        client.PostAndWait();
    }

    QByteArray data;
    QBuffer stream;
    TFakeHostLookup lookup;
    THttpClient client;
};

// An empty result means nothing was thrown, which is why tables compare against an empty string
// for the cases that must succeed.
QString ErrorOf(TPost& post, const QString& url)
{
    try {
        post.Run(url);
    } catch (const EHttpError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

// Content-Length 14 is the length of "n=Bob&l=3&s=57". The Host line carries the address without
// the test server's port.
TEST(HttpClient, SendsTheSixHeaderLinesAndTheBody)
{
    TTestServer server;
    server.AnswerWith(okResponse);
    TPost post("n=Bob&l=3&s=57");
    post.Run(server.Address("/morvask/submit.php"));

    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], QByteArray("POST /morvask/submit.php HTTP/1.0\r\n"
                                             "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                             "Content-Type: application/x-www-form-urlencoded\r\n"
                                             "User-Agent: Mozilla/3.0 (compatible)\r\n"
                                             "Host: 127.0.0.1\r\n"
                                             "Content-Length: 14\r\n"
                                             "\r\n"
                                             "n=Bob&l=3&s=57"));
    EXPECT_FALSE(post.client.ConnectionFailed());
    EXPECT_EQ(post.client.StatusCode(), 200);
    EXPECT_EQ(post.client.ReasonPhrase(), "OK");
    EXPECT_EQ(post.client.ContentType(), "text/html");
    EXPECT_EQ(post.client.State(), THttpState::Ready);
}

// The a to z pattern makes a dropped, repeated or reordered chunk show as a mismatch rather than
// passing as identical filler.
TEST(HttpClient, BodyIsSentFromTheStreamPositionInFull)
{
    // Larger than one send chunk, so the body goes out in several pieces.
    QByteArray body(20000, 'x');
    for (int i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    TTestServer server;
    server.AnswerWith(okResponse);
    TPost post(body);
    // Seeking to 100 means 20000 - 100 = 19900 bytes are announced and sent, starting from that
    // position and not from the buffer's start.
    post.stream.seek(100);
    post.Run(server.Address("/big"));

    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& request = server.requests[0];
    // The body starts four bytes after the start of the blank line that ends the header.
    const qsizetype end = request.indexOf("\r\n\r\n");
    EXPECT_TRUE(request.contains("\r\nContent-Length: 19900\r\n"));
    EXPECT_EQ(request.mid(end + 4), body.mid(100));
}

TEST(HttpClient, AddressIsSplitIntoPathAndHost)
{
    struct TCase {
        const char* suffix;
        const char* requestLine;
    };
    // An empty path becomes "/", and a query without a leading slash is sent as it stands, slash
    // inside the query included.
    const TCase cases[] = {
        {"", "POST / HTTP/1.0\r\n"},
        {"?a=1&b=/x", "POST ?a=1&b=/x HTTP/1.0\r\n"},
        {"/dir/page.php?q=1", "POST /dir/page.php?q=1 HTTP/1.0\r\n"},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        server.AnswerWith(okResponse);
        TPost post("x=1");
        post.Run(server.Address(QString::fromLatin1(c.suffix)));
        ASSERT_EQ(server.requests.size(), 1) << c.suffix;
        EXPECT_TRUE(server.requests[0].startsWith(c.requestLine)) << server.requests[0].toStdString();
        // The port picks the connection and stays out of the Host line.
        EXPECT_TRUE(server.requests[0].contains("\r\nHost: 127.0.0.1\r\n")) << c.suffix;
    }
}

TEST(HttpClient, ReadsTheResponseHeader)
{
    struct TCase {
        QByteArray response;
        std::int32_t status;
        QString reason;
        qint64 contentLength;
        QString contentType;
        QStringList header;
        qint64 bodyBytes;
    };
    // These cases cover, in order: a status line with no other headers; bare LF line ends with a
    // 3-byte body; a first line that is not HTTP, so status 0 and an empty reason, while field
    // names still match case-insensitively and values are trimmed, with the type lowercased; a
    // lowercase "http/" not taken as a status; and no header at all, where all 41 bytes count as
    // body and the type falls back to text/html.
    const TCase cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200, "OK", -1, "", {"HTTP/1.1 200 OK"}, 0},
        {"HTTP/1.0 302 Found it here\nX-Other: y\n\nabc", 302, "Found it here", -1, "",
         {"HTTP/1.0 302 Found it here", "X-Other: y"}, 3},
        {"Hello there\r\ncontent-TYPE:   Text/Plain\r\nCONTENT-LENGTH: 5 \r\n\r\nhello", 0, "", 5, "text/plain",
         {"Hello there", "content-TYPE:   Text/Plain", "CONTENT-LENGTH: 5 "}, 5},
        {"http/1.0 200 OK\r\n\r\n", 0, "", -1, "", {"http/1.0 200 OK"}, 0},
        {"<html><body>no header</body></html>\r\nmore", 0, "", -1, "text/html", {}, 35 + 6},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        server.AnswerWith(c.response);
        TPost post("x=1");
        post.Run(server.Address("/"));
        const std::string name = c.response.toStdString();
        EXPECT_FALSE(post.client.ConnectionFailed()) << name;
        EXPECT_EQ(post.client.StatusCode(), c.status) << name;
        EXPECT_EQ(post.client.ReasonPhrase(), c.reason) << name;
        EXPECT_EQ(post.client.ContentLength(), c.contentLength) << name;
        EXPECT_EQ(post.client.ContentType(), c.contentType) << name;
        EXPECT_EQ(post.client.RcvdHeader(), c.header) << name;
        EXPECT_EQ(post.client.RcvdCount(), c.bodyBytes) << name;
    }
}

TEST(HttpClient, CompletesWithoutWaitingForTheCloseWhenNothingMoreComes)
{
    // The server keeps both connections open: only the header can end them.
    const QByteArray responses[] = {
        "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>part of a long page",
    };
    for (const QByteArray& response : responses) {
        TTestServer server;
        // The false keeps the connection open after the answer. The 2000 ms bound is far below the
        // 5000 ms time limit, so passing shows the client finished on the header and not by timing
        // out.
        server.AnswerWith(response, false);
        TPost post("x=1");
        QElapsedTimer elapsed;
        elapsed.start();
        post.Run(server.Address("/"));
        EXPECT_FALSE(post.client.ConnectionFailed()) << post.client.ReasonPhrase().toStdString();
        EXPECT_LT(elapsed.elapsed(), 2000) << response.toStdString();
    }
}

TEST(HttpClient, FollowsLocationWithAGetAndNoBody)
{
    struct TCase {
        const char* location;
        const char* requestLine;
    };
    // "thanks.php" is resolved against the directory of the POST path, ignoring the slash inside
    // its query. "other:item" is treated as a relative path, not as a scheme.
    const TCase cases[] = {
        {"/elsewhere/page?x=1", "GET /elsewhere/page?x=1 HTTP/1.0\r\n"},
        {"thanks.php", "GET /dir/thanks.php HTTP/1.0\r\n"},
        {"other:item", "GET /dir/other:item HTTP/1.0\r\n"},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        // Index 0 is the POST; every later connection is a redirected GET and gets a final 200
        // answer.
        server.responder = [&c](QTcpSocket& connection, int index) {
            connection.write(index == 0 ? QByteArray("HTTP/1.0 200 OK\r\nLocation: ") + c.location + "\r\n\r\n"
                                        : QByteArray("HTTP/1.0 200 Fine\r\n\r\n"));
            connection.disconnectFromHost();
        };
        TPost post("n=Bob");
        post.Run(server.Address("/dir/submit.php?a=b/c"));
        ASSERT_EQ(server.requests.size(), 2) << c.location;
        // The GET carries neither Content-Type nor Content-Length, and no body.
        EXPECT_EQ(server.requests[1], QByteArray(c.requestLine) +
                                          "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                          "User-Agent: Mozilla/3.0 (compatible)\r\n"
                                          "Host: 127.0.0.1\r\n"
                                          "\r\n");
        EXPECT_EQ(post.client.StatusCode(), 200);
        EXPECT_EQ(post.client.ReasonPhrase(), "Fine");
        EXPECT_EQ(post.client.RcvdHeader(), QStringList{"HTTP/1.0 200 Fine"});
    }
}

TEST(HttpClient, FollowsAnAbsoluteLocationToAnotherHostAndPort)
{
    // The second server is started first so that its port can be written into the first server's
    // Location.
    TTestServer second;
    second.AnswerWith("HTTP/1.0 201 Created\r\n\r\n");
    TTestServer first;
    // A location given when the connection closes mid-header is followed as well.
    first.AnswerWith(QStringLiteral("HTTP/1.0 301 Moved\r\nLocation: http://localhost:%1\r\n")
                         .arg(second.Port())
                         .toLatin1());
    TPost post("n=Bob");
    post.Run(first.Address("/submit.php"));

    ASSERT_EQ(second.requests.size(), 1);
    EXPECT_TRUE(second.requests[0].startsWith("GET / HTTP/1.0\r\n"));
    EXPECT_TRUE(second.requests[0].contains("\r\nHost: localhost\r\n"));
    EXPECT_EQ(post.client.StatusCode(), 201);
    // The host named in the Location goes through the lookup, which records that name.
    EXPECT_EQ(post.lookup.asked, QStringList{"localhost"});
}

TEST(HttpClient, EndlessRelocationsEndAsAFailedConnection)
{
    TTestServer server;
    server.AnswerWith("HTTP/1.0 302 Again\r\nLocation: /loop\r\n\r\n");
    TPost post("n=Bob");
    post.Run(server.Address("/start"));
    EXPECT_TRUE(post.client.ConnectionFailed());
    // Giving up on relocations is reported as a failed connection, like a network failure, with
    // the same 404 status.
    EXPECT_EQ(post.client.StatusCode(), 404);
    EXPECT_EQ(post.client.ReasonPhrase(), "Too many relocations");
    // The first request and five relocations.
    EXPECT_EQ(server.requests.size(), 6);
}

TEST(HttpClient, FailedConnections)
{
    // The probe listens on a free port and closes when its scope ends, so connecting there is
    // refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    struct TCase {
        QString url;
        QString reason;
    };
    const TCase cases[] = {
        {"http://no-such-host.invalid/submit.php", "can't resolve hostname to IP address"},
        {"http:///submit.php", "can't resolve hostname to IP address"},
        {QStringLiteral("http://127.0.0.1:%1/submit.php").arg(closedPort), "Connection refused (Error #10061)"},
        {"http://127.0.0.1:99999/", "can't connect: Invalid argument (Error #10022)"},
    };
    for (const TCase& c : cases) {
        TPost post("x=1");
        post.Run(c.url);
        EXPECT_TRUE(post.client.ConnectionFailed()) << c.url.toStdString();
        EXPECT_EQ(post.client.StatusCode(), 404) << c.url.toStdString();
        EXPECT_EQ(post.client.ReasonPhrase(), c.reason) << c.url.toStdString();
        // A failed connection still returns the client to Ready.
        EXPECT_EQ(post.client.State(), THttpState::Ready);
    }
}

TEST(HttpClient, SilentServerEndsAtTheTimeLimit)
{
    TTestServer server;
    TPost post("x=1");
    // Shortened from the 5000 ms TimeoutMs so that the test waits only 300 ms.
    post.client.TimeoutMs = 300;
    QElapsedTimer elapsed;
    elapsed.start();
    post.Run(server.Address("/"));
    EXPECT_TRUE(post.client.ConnectionFailed());
    EXPECT_EQ(post.client.StatusCode(), 404);
    EXPECT_EQ(post.client.ReasonPhrase(), "Connection timed out (Error #10060)");
    // The lower bound shows the client waited out the whole limit rather than giving up early; the
    // upper bound is loose for slow machines.
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_LT(elapsed.elapsed(), 3000);
}

TEST(HttpClient, ResponseLinesMustFitTheReceiveBuffer)
{
    struct TCase {
        QByteArray response;
        bool raises;
    };
    const QByteArray status = "HTTP/1.0 200 OK\r\n";
    const TCase cases[] = {
        // 8190 characters and CR LF fill the buffer exactly.
        {status + "X-Long: " + QByteArray(8182, 'a') + "\r\n\r\n", false},
        {status + "X-Long: " + QByteArray(8183, 'a') + "\r\n\r\n", true},
        {status + "X-Long: " + QByteArray(9000, 'a'), true},
        // The body is not read in lines.
        {status + "\r\n" + QByteArray(30000, 'b'), false},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        server.AnswerWith(c.response);
        TPost post("x=1");
        const QString error = ErrorOf(post, server.Address("/"));
        EXPECT_EQ(error, c.raises ? "HTTP line too long" : "") << c.response.size();
        // A thrown error still returns the client to Ready.
        EXPECT_EQ(post.client.State(), THttpState::Ready);
    }
}

TEST(HttpClient, MalformedNumbersRaise)
{
    struct TCase {
        QByteArray response;
        QString error;
    };
    const TCase cases[] = {
        {"HTTP/1.0 2x0 Odd\r\n\r\n", "'2x0' is not a valid integer value"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12a\r\n\r\n", "'12a' is not a valid integer value"},
        {"HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\n", "'' is not a valid integer value"},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        server.AnswerWith(c.response);
        TPost post("x=1");
        EXPECT_EQ(ErrorOf(post, server.Address("/")), c.error) << c.response.toStdString();
    }
}

TEST(HttpClient, RefusesASecondRequestAndAnEmptyPost)
{
    TTestServer server;
    // The answer comes late, so a second request can try to start meanwhile.
    server.AnswerLater(200, "HTTP/1.0 200 OK\r\n\r\n");
    TPost post("x=1");
    QString busy;
    QTimer::singleShot(50, [&] { busy = ErrorOf(post, server.Address("/")); });
    post.Run(server.Address("/"));
    EXPECT_EQ(busy, "HTTP component is busy");
    EXPECT_EQ(post.client.StatusCode(), 200);
    EXPECT_EQ(server.requests.size(), 1);

    // With no stream set, the post is refused before connecting, which is why the server's request
    // count stays at one.
    post.client.SetSendStream(nullptr);
    EXPECT_EQ(ErrorOf(post, server.Address("/")), "HTTP component has nothing to post");
    // A raised error leaves the reason phrase of the last answer.
    EXPECT_EQ(post.client.ReasonPhrase(), "OK");
    EXPECT_EQ(server.requests.size(), 1);
}
