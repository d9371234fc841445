#pragma once
// A small HTTP/1.0 client that posts a body to an address and waits for the
// exchange to end while the GUI thread keeps handling its events. The response
// body is counted and thrown away.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Socket.h"

class QHostInfo;
class QIODevice;

// Raised by PostAndWait when the request cannot run or the answer cannot be read.
class EHttpError : public std::runtime_error {
public:
    explicit EHttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

enum class THttpState { Ready, NotConnected, Connected, DnsLookup, DnsLookupDone, WaitingHeader, WaitingBody, Aborting };

class THttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype ReceiveBufferSize = 8192;
    static constexpr qsizetype SendBufferSize = 8193;
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int MaxRelocations = 5;

    explicit THttpClient(QObject* parent = nullptr);

    QString URL;
    QString Agent = QStringLiteral("Mozilla/3.0 (compatible)");
    QString Accept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    QString ContentTypePost = QStringLiteral("application/x-www-form-urlencoded");
    QString LocalAddr = QStringLiteral("0.0.0.0");
    // How long the look-up, the connection or the response may go without any
    // progress before the request is given up.
    int TimeoutMs = DefaultTimeoutMs;

    // The body of the next POST, sent from its current position to its end. The
    // caller keeps it alive until PostAndWait returns.
    void SetSendStream(QIODevice* stream) { sendStream = stream; }

    // Posts the body to URL and returns when the exchange has ended, either
    // completed (StatusCode/ReasonPhrase from the answer) or as a failed
    // connection (ConnectionFailed, status 404). Throws EHttpError when busy,
    // without a body, or when the answer cannot be read.
    void PostAndWait();

    THttpState State() const { return state; }
    std::int32_t StatusCode() const { return statusCode; }
    const QString& ReasonPhrase() const { return reasonPhrase; }
    bool ConnectionFailed() const { return connectionFailed; }
    const QStringList& RcvdHeader() const { return rcvdHeader; }
    qint64 ContentLength() const { return contentLength; }
    const QString& ContentType() const { return contentType; }
    qint64 RcvdCount() const { return rcvdCount; }

private:
    enum class TMethod { Get, Post };
    struct TTarget {
        QString host;
        QString port;
        QString path;
    };

    void ResetRequestValues();
    static TTarget SplitTarget(const QString& address);
    void SetTarget(const TTarget& target);
    void StartLookup();
    void OnLookupDone(const QHostInfo& info);
    void StartConnect(const QHostAddress& address);
    void OnConnected(int error);
    void SendRequestHeader();
    void SendNextChunk();
    void OnDataAvailable();
    void ProcessReceived();
    void HandleHeaderLine(const QByteArray& line);
    void HandleEndOfHeader();
    void HandleBody(qsizetype count);
    void SetLocation(const QString& value);
    void OnClosed();
    void Relocate();
    void Complete();
    void Fail(const QString& reason);
    void Raise(const QString& message);
    void Progress();
    void OnTimeout();
    std::int32_t ToInteger(const QByteArray& text);

    THttpState state = THttpState::Ready;
    TMethod method = TMethod::Post;
    QIODevice* sendStream = nullptr;
    bool sendDone = false;

    std::int32_t statusCode = 0;
    QString reasonPhrase;
    bool connectionFailed = false;
    QStringList rcvdHeader;
    qint64 contentLength = -1;
    QString contentType;
    qint64 rcvdCount = 0;

    QString host;
    QString port;
    QString path;
    bool locationChange = false;
    // Where the relocation leads, kept in parts: a relative value only ever
    // changes the path, whatever characters it holds.
    TTarget location;
    int relocations = 0;

    int lookupId = -1;
    QByteArray receiveBuffer;
    QString pendingError;
    TSocket socket;
    QTimer watchdog;
};
