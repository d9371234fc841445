#pragma once
// A small HTTP server on 127.0.0.1 for the tests: it keeps the bytes of every
// request it receives and, once a request is complete (header and as many body
// bytes as announced), lets the test answer it.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class TTestServer {
public:
    // Called once per complete request with its connection and its number (0 first).
    using TResponder = std::function<void(QTcpSocket& connection, int index)>;

    TTestServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    quint16 Port() const { return server.serverPort(); }
    QString Address(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }

    // Answers every request with the same bytes and closes, or keeps the
    // connection open when close is false.
    void AnswerWith(const QByteArray& response, bool close = true)
    {
        responder = [response, close](QTcpSocket& connection, int) {
            connection.write(response);
            connection.flush();
            if (close) {
                connection.disconnectFromHost();
            }
        };
    }

    // Answers after a pause and closes, leaving time for the client's side to act.
    void AnswerLater(int milliseconds, const QByteArray& response)
    {
        responder = [milliseconds, response](QTcpSocket& connection, int) {
            QTimer::singleShot(milliseconds, &connection, [&connection, response] {
                connection.write(response);
                connection.disconnectFromHost();
            });
        };
    }

    TResponder responder;
    QList<QByteArray> requests;

private:
    void Accept()
    {
        while (QTcpSocket* connection = server.nextPendingConnection()) {
            const int index = static_cast<int>(requests.size());
            requests.append(QByteArray());
            QObject::connect(connection, &QTcpSocket::readyRead, connection, [this, connection, index] {
                requests[index].append(connection->readAll());
                if (Complete(requests[index]) && !answered.contains(index)) {
                    answered.append(index);
                    if (responder) {
                        responder(*connection, index);
                    }
                }
            });
            QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
        }
    }

    static bool Complete(const QByteArray& request)
    {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        qsizetype length = 0;
        for (const QByteArray& line : request.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        return request.size() - (end + 4) >= length;
    }

    QTcpServer server;
    QList<int> answered;
};
