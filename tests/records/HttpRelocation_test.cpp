#include "records/HttpClient.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "TestServer.h"

// A relative location only ever replaces the path. Put after a path that has
// no '/' before its query, it used to be glued to the address and read as
// part of it: "@host/" then named another server, digits extended the port.
TEST(HttpRelocation, RelativeValueNeverChangesTheServer)
{
    struct TCase {
        const char* firstPath;
        const char* relative;
        const char* requestLine;
    };
    const TCase cases[] = {
        {"?q=1", "@127.0.0.2:{port}/x", "GET @127.0.0.2:{port}/x HTTP/1.0\r\n"},
        {"?q=1", "5/x", "GET 5/x HTTP/1.0\r\n"},
        {"?q=1", "page.php", "GET page.php HTTP/1.0\r\n"},
        {"/dir/page?q=1/2", "@127.0.0.2:{port}/x", "GET /dir/@127.0.0.2:{port}/x HTTP/1.0\r\n"},
        // Blanks and control characters cannot split the request line.
        {"/dir/", "a b\rX-Injected: 1", "GET /dir/a%20b%0DX-Injected:%201 HTTP/1.0\r\n"},
        {"/dir/", "/p\x7fq\tr", "GET /p%7Fq%09r HTTP/1.0\r\n"},
    };
    for (const TCase& c : cases) {
        TTestServer server;
        const QString port = QString::number(server.Port());
        const QByteArray relative = QString::fromLatin1(c.relative).replace("{port}", port).toLatin1();
        const QByteArray requestLine = QString::fromLatin1(c.requestLine).replace("{port}", port).toLatin1();
        server.responder = [&](QTcpSocket& connection, int index) {
            // An absolute location to the same server sets the path the
            // relative one is resolved against.
            const QByteArray answers[] = {
                "HTTP/1.0 302 Found\r\nLocation: " + server.Address(c.firstPath).toLatin1() + "\r\n\r\n",
                "HTTP/1.0 302 Found\r\nLocation: " + relative + "\r\n\r\n",
                "HTTP/1.0 200 Fine\r\n\r\n",
            };
            connection.write(answers[std::min(index, 2)]);
            connection.disconnectFromHost();
        };
        QByteArray body("n=Bob");
        QBuffer stream(&body);
        stream.open(QIODevice::ReadOnly);
        THttpClient client;
        client.TimeoutMs = 5000;
        client.SetSendStream(&stream);
        client.URL = server.Address("/submit.php");
        client.PostAndWait();

        SCOPED_TRACE(relative.toStdString());
        EXPECT_FALSE(client.ConnectionFailed()) << client.ReasonPhrase().toStdString();
        EXPECT_EQ(client.StatusCode(), 200);
        ASSERT_EQ(server.requests.size(), 3);
        EXPECT_EQ(server.requests[2], requestLine +
                                          "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                          "User-Agent: Mozilla/3.0 (compatible)\r\n"
                                          "Host: 127.0.0.1\r\n"
                                          "\r\n");
    }
}
