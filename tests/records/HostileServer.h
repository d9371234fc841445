#pragma once
// A server on 127.0.0.1 that misbehaves on purpose. It runs on a thread of its
// own with plain blocking sockets, so that however hard it pushes, the
// client's event loop is measured alone. Each accepted connection has its
// request read and is then handed to the test's behaviour, which talks through
// the helpers below; every helper gives up as soon as the client has gone or
// the server is stopping.

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class THostileServer {
public:
    class TConnection {
    public:
        TConnection(int socket, const std::atomic<bool>& stop)
            : fd(socket), stopping(stop), end(std::chrono::steady_clock::now() + MaxLife)
        {
        }

        // However a client fails, no connection lasts longer than this, so a
        // fault shows as a failed test within seconds rather than a hang.
        static constexpr std::chrono::seconds MaxLife{5};

        // Writes all of data; false once the client has gone.
        bool Send(const QByteArray& data)
        {
            qsizetype sent = 0;
            while (sent < data.size()) {
                if (Over()) {
                    return false;
                }
                const ssize_t n = ::send(fd, data.constData() + sent, static_cast<size_t>(data.size() - sent),
                                         MSG_NOSIGNAL);
                if (n > 0) {
                    sent += n;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    // The client is not reading; see whether it is still there.
                    if (!Wait(std::chrono::milliseconds(0))) {
                        return false;
                    }
                } else {
                    return false;
                }
            }
            return true;
        }
        // Waits; false once the client has closed its end.
        bool Wait(std::chrono::milliseconds time)
        {
            const auto until = std::chrono::steady_clock::now() + time;
            do {
                if (Over()) {
                    return false;
                }
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) {
                    char byte = 0;
                    if ((p.revents & (POLLHUP | POLLERR)) != 0 || ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                        return false;
                    }
                }
            } while (std::chrono::steady_clock::now() < until);
            return true;
        }
        // Sends data a few bytes at a time with a pause before each.
        bool Drip(const QByteArray& data, qsizetype bytes, std::chrono::milliseconds pause)
        {
            for (qsizetype at = 0; at < data.size(); at += bytes) {
                if (!Wait(pause) || !Send(data.mid(at, bytes))) {
                    return false;
                }
            }
            return true;
        }
        // Ends the connection with a reset instead of an orderly close, once
        // the behaviour returns.
        void ResetOnClose()
        {
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        // Keeps the connection open until the client closes it.
        void Hold()
        {
            while (Wait(std::chrono::milliseconds(50))) {
            }
        }

    private:
        bool Over() const { return stopping || std::chrono::steady_clock::now() > end; }

        int fd;
        const std::atomic<bool>& stopping;
        std::chrono::steady_clock::time_point end;
    };

    // Called on the server's thread with each connection and its number (0 first).
    using TBehaviour = std::function<void(TConnection& connection, int index)>;

    explicit THostileServer(TBehaviour onConnection) : behaviour(std::move(onConnection))
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 8), 0);
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Run(); });
    }
    ~THostileServer()
    {
        stopping = true;
        thread.join();
        ::close(listener);
    }
    THostileServer(const THostileServer&) = delete;
    THostileServer& operator=(const THostileServer&) = delete;

    QString Address(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

    // Connections accepted, and connections that ended because the client closed them.
    std::atomic<int> accepted{0};
    std::atomic<int> closedByClient{0};

private:
    void Run()
    {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            // Sends give up now and then to look at the stop flag.
            const timeval patience{0, 50000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            const int index = accepted++;
            if (ReadRequest(fd)) {
                TConnection connection(fd, stopping);
                behaviour(connection, index);
            }
            if (ClientClosed(fd)) {
                ++closedByClient;
            }
            ::close(fd);
        }
    }

    // Reads up to the end of the header and the announced body.
    bool ReadRequest(int fd)
    {
        QByteArray request;
        for (;;) {
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end >= 0) {
                const qsizetype at = request.toLower().indexOf("content-length:");
                const qsizetype length = at < 0 ? 0 : request.mid(at + 15, end - at - 15).split('\r')[0].trimmed().toLongLong();
                if (request.size() - end - 4 >= length) {
                    return true;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (stopping || ::poll(&p, 1, 20) < 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t n = (p.revents & POLLIN) != 0 ? ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
            if (n == 0) {
                return false;
            }
            if (n > 0) {
                request.append(buffer, n);
            }
        }
    }

    // Whether the client has closed (or reset) its end by now.
    static bool ClientClosed(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 0) > 0 && ((p.revents & (POLLHUP | POLLERR)) != 0 || ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0);
    }

    TBehaviour behaviour;
    int listener = -1;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
