/*
 * Parses an HTTP answer as it arrives. Feed holds bytes in pending only while a header line is
 * incomplete; ReadHeader cuts complete lines and hands them to HeaderLine; EndOfHeader switches to
 * Body, which from then on only counts bytes. Closed settles how an answer ended when the
 * connection goes. Once state is Done, every further Feed or Closed reports Complete, and Fail
 * records a message and clears the buffer so nothing more is held.
 */
#include "records/HttpResponse.h"

#include <algorithm>
#include <limits>

// Must run before each answer. The reader begins in Done, so one never started reports every piece
// as Complete.
void THttpResponseReader::Start()
{
    state = TState::Header;
    pending.clear();
    error.clear();
    brokenOff.clear();
    statusCode = 0;
    hasStatusLine = false;
    reasonPhrase.clear();
    header.clear();
    headerBytes = 0;
    contentLength = -1;
    contentType.clear();
    bodyBytes = 0;
    relocation = false;
    location.clear();
}

THttpResponseReader::TStep THttpResponseReader::Feed(QByteArrayView piece)
{
    switch (state) {
    case TState::Done: return TStep::Complete;
    // A body piece is only counted, never copied; only header bytes reach pending.
    case TState::Body: return Body(piece.size());
    case TState::Header: break;
    }
    pending.append(piece);
    return ReadHeader();
}

THttpResponseReader::TStep THttpResponseReader::Closed(bool broken)
{
    if (state == TState::Done) {
        return TStep::Complete;
    }
    // Only a body without a length may end with the connection, and only
    // with an orderly close: a reset may have cut it anywhere.
    if (state == TState::Header) {
        brokenOff = QStringLiteral("broke off in its header");
    } else if (contentLength >= 0) {
        // Worked example: Closed after 10 of 100 announced bytes gives "broke off after 10 of the
        // 100 bytes it announced". A body without a length that closes in order leaves brokenOff
        // empty.
        brokenOff = QStringLiteral("broke off after %1 of the %2 bytes it announced").arg(bodyBytes).arg(contentLength);
    } else if (broken) {
        brokenOff = QStringLiteral("broke off");
    }
    // A location read before the connection dropped mid-header is still followed.
    const bool follow = state == TState::Header && relocation;
    state = TState::Done;
    pending.clear();
    return follow ? TStep::Relocate : TStep::Complete;
}

THttpResponseReader::TStep THttpResponseReader::ReadHeader()
{
    // Lines are taken from an offset and the buffer is cut once at the end,
    // rather than moving what is left after every line.
    qsizetype start = 0;
    while (state == TState::Header && start < pending.size()) {
        const QByteArrayView rest = QByteArrayView(pending).sliced(start);
        // A line that so far holds fewer than six bytes is not tested, and when it has no line
        // feed it waits in pending for more. The test is case-insensitive.
        if (rest.size() >= 6 && qstrnicmp(rest.data(), "<HTML>", 6) == 0) {
            // A bare page without any header: this line and all after it are body.
            if (contentType.isEmpty()) {
                contentType = QStringLiteral("text/html");
            }
            state = TState::Body;
            pending.clear();
            return Body(rest.size());
        }
        const qsizetype lineFeed = rest.indexOf('\n');
        const qsizetype held = lineFeed < 0 ? rest.size() : lineFeed + 1;
        // A line may fill the buffer only if it ends there. With the 8192-byte buffer, 8191 bytes
        // plus '\n' pass, but 8192 bytes without a line feed fail, and so does a line of 8192
        // bytes plus '\n'.
        if (held > ReceiveBufferSize || (lineFeed < 0 && held == ReceiveBufferSize)) {
            return Fail(QStringLiteral("HTTP line too long"));
        }
        if (lineFeed < 0) {
            break;
        }
        // The limit counts the line feeds and carriage returns of every line, the status line
        // included.
        if (headerBytes + held > MaxHeaderBytes) {
            return Fail(QStringLiteral("HTTP header longer than %1 bytes").arg(MaxHeaderBytes));
        }
        headerBytes += held;
        QByteArrayView line = rest.first(lineFeed);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        start += held;
        // The empty line ends the header. What still follows it in pending is the body's first
        // bytes, which EndOfHeader counts.
        const TStep step = line.isEmpty() ? EndOfHeader(pending.size() - start) : HeaderLine(line);
        // Any step but More, or a change of state, ends header reading. What is left of pending is
        // then either counted body or part of an answer that is over.
        if (step != TStep::More || state != TState::Header) {
            pending.clear();
            return step;
        }
    }
    pending.remove(0, start);
    return TStep::More;
}

THttpResponseReader::TStep THttpResponseReader::HeaderLine(QByteArrayView line)
{
    // Checked before the line is stored, so at most MaxHeaderLines lines are kept.
    if (header.size() >= MaxHeaderLines) {
        return Fail(QStringLiteral("HTTP header of more than %1 lines").arg(MaxHeaderLines));
    }
    const QString text = QString::fromLatin1(line);
    header.append(text);
    if (line.startsWith("HTTP/1.0") || line.startsWith("HTTP/1.1")) {
        qint64 code = 0;
        // For "HTTP/1.1 200 OK", mid(9, 3) gives "200" and mid(13) gives "OK". For "HTTP/1.1 20
        // OK" the field is "20 ", whose blank makes ToInteger fail.
        if (!ToInteger(line.toByteArray().mid(9, 3), std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max(), code)) {
            return TStep::Error;
        }
        statusCode = static_cast<std::int32_t>(code);
        hasStatusLine = true;
        reasonPhrase = text.mid(13);
        return TStep::More;
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        return TStep::More;
    }
    // Names are compared lower-cased, and a later Location or Content-Length line overrides an
    // earlier one.
    const QString name = text.left(colon).toLower();
    qsizetype valueStart = colon + 1;
    while (valueStart < text.size() && text[valueStart] == u' ') {
        ++valueStart;
    }
    const QString value = text.mid(valueStart);
    if (name == QLatin1String("location")) {
        relocation = true;
        location = value;
    } else if (name == QLatin1String("content-length")) {
        if (!ToInteger(value.trimmed().toLatin1(), std::numeric_limits<qint64>::min(),
                       std::numeric_limits<qint64>::max(), contentLength)) {
            return TStep::Error;
        }
    } else if (name == QLatin1String("content-type")) {
        contentType = value.toLower();
    }
    return TStep::More;
}

THttpResponseReader::TStep THttpResponseReader::EndOfHeader(qsizetype bodyBytesHeld)
{
    // A Location ends the answer at its header, whatever the status, and no body is read.
    if (relocation) {
        state = TState::Done;
        return TStep::Relocate;
    }
    if (contentLength == 0) {
        state = TState::Done;
        return TStep::Complete;
    }
    state = TState::Body;
    // Body runs first so that the bytes that came with the header are counted even for an error
    // page.
    const TStep step = Body(bodyBytesHeld);
    // The body of an error page is of no interest.
    if (statusCode >= 400) {
        state = TState::Done;
        return TStep::Complete;
    }
    return step;
}

THttpResponseReader::TStep THttpResponseReader::Body(qsizetype count)
{
    // With a length announced, the answer ends when that many bytes are in,
    // whatever the connection does afterwards.
    if (contentLength >= 0) {
        // Worked example: with 100 announced and 90 counted, a piece of 30 counts 10 and
        // completes.
        count = std::min<qint64>(count, contentLength - bodyBytes);
    }
    bodyBytes += count;
    if (contentLength >= 0 && bodyBytes >= contentLength) {
        state = TState::Done;
        return TStep::Complete;
    }
    return TStep::More;
}

THttpResponseReader::TStep THttpResponseReader::Fail(const QString& message)
{
    // Done with pending cleared, so later Feed calls report Complete and hold nothing.
    state = TState::Done;
    pending.clear();
    error = message;
    return TStep::Error;
}

bool THttpResponseReader::ToInteger(const QByteArray& text, qint64 low, qint64 high, qint64& value)
{
    // Digits only, with an optional sign: no blanks, no base prefixes, and
    // nothing past what the value can hold.
    const bool digits = !text.isEmpty()
                        && std::all_of(text.begin() + ((text[0] == '+' || text[0] == '-') ? 1 : 0), text.end(),
                                       [](char c) { return c >= '0' && c <= '9'; })
                        && text != "+" && text != "-";
    bool ok = false;
    const qint64 number = digits ? text.toLongLong(&ok, 10) : 0;
    // toLongLong fails on a value too large for 64 bits, e.g. twenty nines. Failure also sets the
    // reader's error through Fail, so callers just return Error.
    if (!ok || number < low || number > high) {
        Fail(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
        return false;
    }
    value = number;
    return true;
}
