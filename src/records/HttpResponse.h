#pragma once
// Reads the answer to a request as it arrives, piece by piece, within bounds
// that no server can push it past: one header line fits the receive buffer,
// the header as a whole is limited in bytes and lines, and the body is only
// counted, never kept. Knows nothing of sockets or time, so it can be fed
// any bytes directly.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>

class THttpResponseReader {
public:
    static constexpr qsizetype ReceiveBufferSize = 8192;
    static constexpr qsizetype MaxHeaderBytes = qsizetype{64} * 1024;
    static constexpr qsizetype MaxHeaderLines = 100;

    // What the caller is to do after a piece has been read.
    enum class TStep {
        More,      // keep reading
        Relocate,  // the header asked for another address: close and follow it
        Complete,  // the answer is over: close the connection
        Error,     // the answer cannot be read; Error() says why
    };

    // Ready for a new answer: every value of the last one is cleared.
    void Start();

    TStep Feed(QByteArrayView piece);
    // The connection has ended, in an orderly way or broken (a reset).
    TStep Closed(bool broken = false);

    // Empty while the answer goes on and when it ended as its own framing
    // says; otherwise how the connection cut it short, for the player.
    const QString& BrokenOff() const { return brokenOff; }

    bool InHeader() const { return state == TState::Header; }
    bool Finished() const { return state == TState::Done; }
    const QString& Error() const { return error; }

    std::int32_t StatusCode() const { return statusCode; }
    // Whether a status line has been read; only then is ReasonPhrase the server's.
    bool HasStatusLine() const { return hasStatusLine; }
    const QString& ReasonPhrase() const { return reasonPhrase; }
    const QStringList& Header() const { return header; }
    qint64 HeaderBytes() const { return headerBytes; }
    qint64 ContentLength() const { return contentLength; }
    const QString& ContentType() const { return contentType; }
    qint64 BodyBytes() const { return bodyBytes; }
    bool Relocation() const { return relocation; }
    // The value of the last "location" line.
    const QString& Location() const { return location; }
    // Bytes held back while a header line is incomplete.
    qsizetype Buffered() const { return pending.size(); }

private:
    enum class TState { Header, Body, Done };

    TStep ReadHeader();
    TStep HeaderLine(QByteArrayView line);
    // The bytes after the empty line that came with it are the body's first.
    TStep EndOfHeader(qsizetype bodyBytesHeld);
    TStep Body(qsizetype count);
    TStep Fail(const QString& message);
    bool ToInteger(const QByteArray& text, qint64 low, qint64 high, qint64& value);

    TState state = TState::Done;
    QByteArray pending;
    QString error;
    QString brokenOff;
    std::int32_t statusCode = 0;
    bool hasStatusLine = false;
    QString reasonPhrase;
    QStringList header;
    qint64 headerBytes = 0;
    qint64 contentLength = -1;
    QString contentType;
    qint64 bodyBytes = 0;
    bool relocation = false;
    QString location;
};
