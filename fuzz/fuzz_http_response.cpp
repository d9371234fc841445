// Arbitrary answers to the record submission, fed straight into the answer
// reader in pieces, with the time each piece arrives at, the way the client
// meets them: one answer per connection, relocations followed up to the
// client's bound, the no-progress limit and the deadline applied to every
// piece. Whatever the bytes and their timing, the reader must stay within its
// bounds (header bytes and lines, one line held at most, a body only counted)
// and nothing may be read past the deadline.
//
// Input: byte 0 holds n in its low three bits and, in its high five, the
// seconds that pass before each piece arrives. Bytes 1..n are the piece sizes
// less one, used in turn for the first pieces of each answer (none: each
// answer comes in one piece). The rest is the answers; the separator below
// splits it into the answers for the first, second, ... connection, the last
// one serving all later ones.

#include "records/HttpClient.h"
#include "records/HttpResponse.h"
#include "records/RequestLimits.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using TStep = THttpResponseReader::TStep;

const QByteArray separator("\n\x00\xff\x00\n", 5);
constexpr std::size_t maxPieces = 48;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// What the reader must report as its status: 0 without a status line, else
// the number of the last one read before the first unreadable number.
std::int32_t ExpectedStatus(const QStringList& header)
{
    std::int32_t status = 0;
    for (const QString& line : header) {
        if (!line.startsWith(QLatin1String("HTTP/1.0")) && !line.startsWith(QLatin1String("HTTP/1.1"))) {
            continue;
        }
        const QString number = line.mid(9, 3);
        const bool digits = !number.isEmpty() && std::all_of(number.begin() + (number[0] == u'+' || number[0] == u'-'),
                                                             number.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        bool ok = false;
        const int value = digits ? number.toInt(&ok) : 0;
        if (!ok) {
            break;
        }
        status = value;
    }
    return status;
}

void CheckBounds(const THttpResponseReader& reader, qsizetype fed)
{
    Require(reader.Buffered() <= THttpResponseReader::ReceiveBufferSize, "at most one line held");
    Require(reader.InHeader() || reader.Buffered() == 0, "no body byte held");
    Require(reader.HeaderBytes() <= THttpResponseReader::MaxHeaderBytes, "header bytes within the bound");
    Require(reader.Header().size() <= THttpResponseReader::MaxHeaderLines, "header lines within the bound");
    Require(reader.BodyBytes() >= 0 && reader.BodyBytes() <= fed, "body count not more than what came");
    Require(reader.ContentLength() < 0 || reader.BodyBytes() <= reader.ContentLength(),
            "body count not past the announced length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(data[0] & 7u, size - 1);
    const qint64 pause = static_cast<qint64>(data[0] >> 3) * 1000;
    std::vector<qsizetype> pieces;
    for (std::size_t i = 0; i < count; ++i) {
        pieces.push_back(static_cast<qsizetype>(data[1 + i]) + 1);
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1 + count), static_cast<qsizetype>(size - 1 - count));
    QList<QByteArray> answers;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cut = input.indexOf(separator, from);
        answers.append(input.mid(from, cut < 0 ? -1 : cut - from));
        if (cut < 0) {
            break;
        }
        from = cut + separator.size();
    }

    TRequestLimits limits;
    limits.Start(0, THttpClient::DefaultTimeoutMs, THttpClient::DefaultDeadlineMs);
    qint64 now = 0;
    THttpResponseReader reader;
    int relocations = 0;
    for (qsizetype connection = 0;; ++connection) {
        const QByteArray& answer = answers[std::min(connection, answers.size() - 1)];
        reader.Start();
        Require(reader.StatusCode() == 0 && reader.Header().isEmpty() && reader.BodyBytes() == 0,
                "a new answer starts empty");
        TStep step = TStep::More;
        bool timedOut = false;
        std::size_t next = 0;
        for (qsizetype at = 0; at < answer.size() && step == TStep::More;) {
            now += pause;
            if (now >= limits.EndsAt()) {
                timedOut = true;
                break;
            }
            Require(now < limits.Deadline(), "nothing read past the deadline");
            limits.Progress(now);
            qsizetype length = answer.size() - at;
            if (!pieces.empty() && next < maxPieces) {
                length = std::min(length, pieces[next++ % pieces.size()]);
            }
            step = reader.Feed(QByteArrayView(answer).sliced(at, length));
            at += length;
            CheckBounds(reader, at);
        }
        Require(limits.EndsAt() <= limits.Deadline(), "the deadline is never pushed back");
        if (timedOut) {
            break;
        }
        if (step == TStep::More) {
            // The server closes after its answer.
            step = reader.Closed();
        }
        Require(reader.Finished(), "the reader is done once it stops asking");
        Require(reader.Feed("more") == TStep::Complete && reader.BodyBytes() <= answer.size(),
                "nothing is read after the end");
        if (step == TStep::Error) {
            Require(!reader.Error().isEmpty(), "an error says what it is");
        } else {
            Require(reader.Error().isEmpty(), "no error without one");
        }
        Require(reader.StatusCode() == ExpectedStatus(reader.Header()), "status from the status line");
        if (step != TStep::Relocate || ++relocations > THttpClient::MaxRelocations) {
            break;
        }
    }
    return 0;
}
