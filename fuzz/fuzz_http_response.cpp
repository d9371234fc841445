// Arbitrary answers to the record submission, from a server on 127.0.0.1 in
// this process, cut into chunks that reach the client as separate reads. The
// client must come back ready every time, with a status that is 0, the failed
// connection's 404 or the one the status line carried, and it must never follow
// more relocations than its bound.
//
// Input: byte 0 holds n (its low three bits), bytes 1..n the chunk sizes less
// one, used in turn for the first chunks of each connection (none: the answer
// goes out in one piece). The rest is the answer; the separator below splits
// it into the answers for the first, second, ... connection of the exchange,
// the last one serving all later ones.
//
// Nothing may leave the machine: every "http://" address in an answer is made
// to point at the local server before it is sent, and a host-name look-up
// stops the run at once (see lookupHostImpl below).

#include "records/HttpClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <vector>

// Every host the client can meet is a dotted address, which needs no look-up;
// a look-up therefore means an answer steered the client to a name of its own
// choosing. Defined here, this takes the place of the library's entry point
// that starts a look-up, so no query is ever sent.
int QHostInfo::lookupHostImpl(const QString& name, const QObject*, QtPrivate::QSlotObjectBase*, const char*)
{
    std::fprintf(stderr, "the client looked up the host name \"%s\"\n", qPrintable(name));
    std::abort();
}

namespace {

const QByteArray separator("\n\x00\xff\x00\n", 5);
const QByteArray body("n=Bob&l=3&s=57&c=1234567890");
constexpr int maxFd = 1024;
constexpr std::size_t maxChunks = 48;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The port of one end of a socket: getsockname for this end, getpeername for the other.
std::uint16_t PortOf(int fd, int (*end)(int, sockaddr*, socklen_t*))
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (end(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

std::uint16_t LocalPort(int fd)
{
    return PortOf(fd, ::getsockname);
}

std::uint16_t PeerPort(int fd)
{
    return PortOf(fd, ::getpeername);
}

// One accepted connection: reads the request, then hands out the answer a
// chunk at a time, each only after the client has taken everything before it.
class TConnection {
public:
    TConnection(QTcpSocket* accepted, QByteArray answerBytes, const std::vector<qsizetype>& chunkSizes,
                std::uint16_t port)
        : socket(accepted), answer(std::move(answerBytes)), chunks(chunkSizes), serverPort(port)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { OnReadyRead(); });
    }
    ~TConnection()
    {
        socket->abort();
        delete socket;
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

private:
    void OnReadyRead()
    {
        request.append(socket->readAll());
        if (answering) {
            return;
        }
        const qsizetype end = request.indexOf("\r\n\r\n");
        const qsizetype expected = request.startsWith("POST ") ? body.size() : 0;
        if (end < 0 || request.size() - (end + 4) < expected) {
            return;
        }
        answering = true;
        clientPort = socket->peerPort();
        for (int fd = 0; fd < maxFd && clientFd < 0; ++fd) {
            if (LocalPort(fd) == clientPort && PeerPort(fd) == serverPort) {
                clientFd = fd;
            }
        }
        SendNext();
    }

    // True while the client's socket is still the one this connection serves.
    bool ClientStillThere() const
    {
        return clientFd >= 0 && LocalPort(clientFd) == clientPort && PeerPort(clientFd) == serverPort;
    }

    void SendNext()
    {
        if (!ClientStillThere()) {
            // The client has closed its end; what is left is of no use to it.
            socket->abort();
            return;
        }
        int unread = 0;
        if (::ioctl(clientFd, FIONREAD, &unread) == 0 && unread > 0) {
            QTimer::singleShot(0, socket, [this] { SendNext(); });
            return;
        }
        if (sent >= answer.size()) {
            socket->disconnectFromHost();
            return;
        }
        qsizetype size = answer.size() - sent;
        // Each chunk costs a few turns of the event loop; past the first ones
        // the rest goes in one piece, so that an exchange stays quick.
        if (!chunks.empty() && next < maxChunks) {
            size = std::min(size, chunks[next++ % chunks.size()]);
        }
        socket->write(answer.constData() + sent, size);
        socket->flush();
        sent += size;
        QTimer::singleShot(0, socket, [this] { SendNext(); });
    }

    QTcpSocket* socket;
    QByteArray answer;
    const std::vector<qsizetype>& chunks;
    std::uint16_t serverPort;
    QByteArray request;
    bool answering = false;
    std::uint16_t clientPort = 0;
    int clientFd = -1;
    qsizetype sent = 0;
    std::size_t next = 0;
};

struct TServer {
    QTcpServer listener;
    QList<QByteArray> answers;
    std::vector<qsizetype> chunks;
    std::vector<std::unique_ptr<TConnection>> connections;
};

TServer* server = nullptr;

// Points every absolute address at the local server: the host part after each
// "http://", up to the path, the query or the end of the line, is replaced.
QByteArray KeepLocal(const QByteArray& answer, const QByteArray& local)
{
    const QByteArray lower = answer.toLower();
    QByteArray result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype scheme = lower.indexOf("http://", from);
        if (scheme < 0) {
            break;
        }
        qsizetype end = scheme + 7;
        while (end < answer.size() && answer[end] != '/' && answer[end] != '?' && answer[end] != '\n') {
            ++end;
        }
        // A carriage return ending the line stays where it was.
        if (end < answer.size() && answer[end] == '\n' && end > scheme + 7 && answer[end - 1] == '\r') {
            --end;
        }
        result += answer.mid(from, scheme + 7 - from) + local;
        from = end;
    }
    return result + answer.mid(from);
}

// What the client must report as its status: 0 without a status line, else
// the number of the last one read before the first unreadable number.
std::int32_t ExpectedStatus(const QStringList& header)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+$"));
    std::int32_t status = 0;
    for (const QString& line : header) {
        if (!line.startsWith(QLatin1String("HTTP/1.0")) && !line.startsWith(QLatin1String("HTTP/1.1"))) {
            continue;
        }
        const QString number = line.mid(9, 3);
        bool ok = decimal.match(number).hasMatch();
        const int value = ok ? number.toInt(&ok) : 0;
        if (!ok) {
            break;
        }
        status = value;
    }
    return status;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    server = new TServer;
    Require(server->listener.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0), "listen on 127.0.0.1");
    QObject::connect(&server->listener, &QTcpServer::newConnection, [] {
        while (QTcpSocket* socket = server->listener.nextPendingConnection()) {
            const qsizetype index = std::min<qsizetype>(static_cast<qsizetype>(server->connections.size()),
                                                        server->answers.size() - 1);
            server->connections.push_back(std::make_unique<TConnection>(
                socket, server->answers[index], server->chunks, server->listener.serverPort()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(data[0] & 7u, size - 1);
    server->chunks.clear();
    for (std::size_t i = 0; i < count; ++i) {
        server->chunks.push_back(static_cast<qsizetype>(data[1 + i]) + 1);
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1 + count), static_cast<qsizetype>(size - 1 - count));
    const QByteArray local = "127.0.0.1:" + QByteArray::number(server->listener.serverPort());
    server->answers.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype cut = input.indexOf(separator, from);
        server->answers.append(KeepLocal(input.mid(from, cut < 0 ? -1 : cut - from), local));
        if (cut < 0) {
            break;
        }
        from = cut + separator.size();
    }

    QByteArray posted = body;
    QBuffer stream(&posted);
    stream.open(QIODevice::ReadOnly);
    THttpClient client;
    client.URL = QStringLiteral("http://%1/submit.php").arg(QString::fromLatin1(local));
    client.TimeoutMs = 2000;
    client.SetSendStream(&stream);

    QElapsedTimer clock;
    clock.start();
    bool raised = false;
    try {
        client.PostAndWait();
    } catch (const EHttpError&) {
        raised = true;
    }
    const qint64 elapsed = clock.elapsed();

    Require(client.State() == THttpState::Ready, "ready again after the exchange");
    Require(server->connections.size() <= 1 + THttpClient::MaxRelocations, "relocations within the bound");
    Require(client.RcvdCount() >= 0, "body count not negative");
    if (client.ConnectionFailed()) {
        Require(!raised, "a failed connection is no error");
        Require(client.StatusCode() == 404, "a failed connection reports 404");
    } else {
        // Also after an error: the lines read up to it decide the status.
        Require(client.StatusCode() == ExpectedStatus(client.RcvdHeader()), "status from the status line");
    }
    if (elapsed > 100) {
        std::fprintf(stderr, "slow exchange: %lld ms, %zu connections, status %d, %s\n",
                     static_cast<long long>(elapsed), server->connections.size(), client.StatusCode(),
                     qPrintable(client.ReasonPhrase()));
    }
    server->connections.clear();
    return 0;
}
