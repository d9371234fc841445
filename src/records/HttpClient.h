#pragma once
// A small HTTP/1.0 client that posts a body to an address and waits for the
// exchange to end while the GUI thread keeps handling its events. The response
// body is counted and thrown away. Whatever the server does, a request ends
// within its deadline, holds a bounded amount of memory, and can be cancelled.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Socket.h"
#include "records/HttpResponse.h"
#include "records/RequestLimits.h"

class QEventLoop;
class QIODevice;

// Raised by PostAndWait when the request cannot run or the answer cannot be read.
class EHttpError : public std::runtime_error {
public:
    explicit EHttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// How the POST itself was answered, whatever relocations followed it: the
// answer that tells whether the body arrived.
struct THttpPostAnswer {
    // Whether the answer ended at all: by its framing, by a relocation at the
    // end of its header, or by the connection. Not so when the request
    // failed or an error was raised before that.
    bool ended = false;
    std::int32_t statusCode = 0; // 0: no status line
    QString reasonPhrase;
    // Empty when the answer came whole; otherwise how the connection cut it
    // short, with the socket error where there was one.
    QString brokenOff;
};

enum class THttpState { Ready, NotConnected, Connected, DnsLookup, DnsLookupDone, WaitingHeader, WaitingBody, Aborting };

class THttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype ReceiveBufferSize = THttpResponseReader::ReceiveBufferSize;
    static constexpr qsizetype SendBufferSize = 8193;
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int DefaultDeadlineMs = 60000;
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
    // How long a whole request may take from PostAndWait on, relocations
    // included, however steadily the server trickles.
    int DeadlineMs = DefaultDeadlineMs;

    // The body of the next POST, sent from its current position to its end. The
    // caller keeps it alive until PostAndWait returns.
    void SetSendStream(QIODevice* stream) { sendStream = stream; }

    // Posts the body to URL and returns when the exchange has ended, either
    // completed (StatusCode/ReasonPhrase from the answer) or as a failed
    // connection (ConnectionFailed, status 404). Throws EHttpError when busy,
    // without a body, or when the answer cannot be read.
    // Also returns, without an outcome, when the request is aborted or the
    // application quits meanwhile (Aborted).
    void PostAndWait();

    // Ends a pending request at once: the connection is closed and
    // PostAndWait returns with Aborted set. Nothing happens when none is pending.
    void Abort();

    THttpState State() const { return state; }
    std::int32_t StatusCode() const { return statusCode; }
    const QString& ReasonPhrase() const { return reasonPhrase; }
    bool ConnectionFailed() const { return connectionFailed; }
    bool Aborted() const { return aborted; }
    const THttpPostAnswer& PostAnswer() const { return postAnswer; }
    const QStringList& RcvdHeader() const { return response.Header(); }
    qint64 ContentLength() const { return response.ContentLength(); }
    const QString& ContentType() const { return response.ContentType(); }
    qint64 RcvdCount() const { return response.BodyBytes(); }

private:
    enum class TMethod { Get, Post };
    struct TTarget {
        QString host;
        QString port;
        QString path;
    };

    static TTarget SplitTarget(const QString& address);
    void SetTarget(const TTarget& target);
    void StartLookup();
    void OnLookupDone(int lookup, const QList<THostAddress>& addresses);
    void StartConnect(const THostAddress& address);
    void OnConnected(int error);
    void SendRequestHeader();
    void SendNextChunk();
    void OnDataAvailable();
    void Handle(THttpResponseReader::TStep step, int closeError = 0);
    void NotePostAnswer(int closeError);
    void SetLocation(const QString& value);
    void OnClosed(int error);
    void ScheduleRelocation();
    void Relocate();
    void Complete();
    void Fail(const QString& reason);
    void Raise(const QString& message);
    void Finish();
    void Progress();
    void ArmLimitTimer();
    void OnTimeout();

    THttpState state = THttpState::Ready;
    TMethod method = TMethod::Post;
    QIODevice* sendStream = nullptr;
    bool sendDone = false;

    std::int32_t statusCode = 0;
    QString reasonPhrase;
    bool connectionFailed = false;
    bool aborted = false;
    THttpPostAnswer postAnswer;
    THttpResponseReader response;

    QString host;
    QString port;
    QString path;
    // Where the relocation leads, kept in parts: a relative value only ever
    // changes the path, whatever characters it holds.
    TTarget location;
    int relocations = 0;

    // Tells answers and relocations of an earlier request or look-up from
    // those of the current one.
    int serial = 0;
    int lookupId = -1;
    QString pendingError;
    TSocket socket;
    TRequestLimits limits;
    QElapsedTimer clock;
    QTimer limitTimer;
    QEventLoop* waitLoop = nullptr;
};
