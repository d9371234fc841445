#include "records/HttpResponse.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using TStep = THttpResponseReader::TStep;

const char* StepName(TStep step)
{
    switch (step) {
    case TStep::More: return "more";
    case TStep::Relocate: return "relocate";
    case TStep::Complete: return "complete";
    case TStep::Error: return "error";
    }
    return "?";
}

// Feeds the answer in pieces of the given size until the reader stops asking
// for more; checks on the way that nothing but an incomplete line is held.
TStep Read(THttpResponseReader& reader, const QByteArray& answer, qsizetype pieceSize)
{
    reader.Start();
    TStep step = TStep::More;
    for (qsizetype at = 0; at < answer.size() && step == TStep::More; at += pieceSize) {
        step = reader.Feed(QByteArrayView(answer).sliced(at, std::min(pieceSize, answer.size() - at)));
        EXPECT_LE(reader.Buffered(), THttpResponseReader::ReceiveBufferSize);
    }
    return step;
}

QByteArray Lines(qsizetype count, const QByteArray& line)
{
    return line.repeated(count);
}

// A header of exactly this many bytes, its closing empty line included.
QByteArray HeaderOfSize(qsizetype total)
{
    QByteArray header = "HTTP/1.0 200 OK\r\n";
    const qsizetype beforeEmptyLine = total - 2;
    while (beforeEmptyLine - header.size() > 4010) {
        header += "X-Fill: " + QByteArray(3990, 'f') + "\r\n";
    }
    header += "X-Last: " + QByteArray(beforeEmptyLine - header.size() - 10, 'x') + "\r\n";
    return header + "\r\n";
}

} // namespace

// The bounds hold exactly at their edge and the first byte or line past it
// ends the answer with an error that names the bound, however the bytes are
// cut into pieces.
TEST(HttpResponse, HeaderBoundsAtTheirEdge)
{
    const QByteArray status = "HTTP/1.0 200 OK\r\n";
    struct TCase {
        const char* name;
        QByteArray answer;
        TStep step;
        QString error;
    };
    const TCase cases[] = {
        {"65536 bytes", HeaderOfSize(65536), TStep::More, ""},
        {"65537 bytes", HeaderOfSize(65537), TStep::Error, "HTTP header longer than 65536 bytes"},
        {"100 lines", status + Lines(99, "X: y\r\n") + "\r\n", TStep::More, ""},
        {"101 lines", status + Lines(100, "X: y\r\n") + "\r\n", TStep::Error, "HTTP header of more than 100 lines"},
        {"8 KB lines without end", status + Lines(100, "X-Pad: " + QByteArray(8180, 'a') + "\r\n"), TStep::Error,
         "HTTP header longer than 65536 bytes"},
    };
    for (const TCase& c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(8192), c.answer.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            THttpResponseReader reader;
            const TStep step = Read(reader, c.answer, piece);
            EXPECT_STREQ(StepName(step), StepName(c.step));
            EXPECT_EQ(reader.Error(), c.error);
            EXPECT_LE(reader.HeaderBytes(), THttpResponseReader::MaxHeaderBytes);
            EXPECT_LE(reader.Header().size(), THttpResponseReader::MaxHeaderLines);
        }
    }
}

// With a length announced the answer ends on its last byte, whatever follows;
// the body is only counted.
TEST(HttpResponse, BodyEndsAtTheAnnouncedLength)
{
    struct TCase {
        QByteArray answer;
        TStep step;
        qint64 length;
        qint64 body;
    };
    const TCase cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK and more that is not counted", TStep::Complete, 2, 2},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + QByteArray(100000, 'b'), TStep::More,
         5000000000, 100000},
        {"HTTP/1.0 200 OK\r\n\r\n" + QByteArray(100000, 'b'), TStep::More, -1, 100000},
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nabc", TStep::More, -5, 3},
    };
    for (const TCase& c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(4096)}) {
            SCOPED_TRACE(c.answer.left(60).toStdString() + ", pieces of " + std::to_string(piece));
            THttpResponseReader reader;
            EXPECT_STREQ(StepName(Read(reader, c.answer, piece)), StepName(c.step));
            EXPECT_EQ(reader.ContentLength(), c.length);
            EXPECT_EQ(reader.BodyBytes(), c.body);
            EXPECT_EQ(reader.Buffered(), 0);
        }
    }
}

TEST(HttpResponse, NumbersMustBeDecimalAndFit)
{
    const QByteArray answers[] = {
        "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n\r\n",
        "HTTP/1.0 2x0 Odd\r\n\r\n",
        "HTTP/1.0 +\r\n\r\n",
    };
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        THttpResponseReader reader;
        EXPECT_STREQ(StepName(Read(reader, answer, answer.size())), "error");
        EXPECT_TRUE(reader.Error().endsWith("' is not a valid integer value")) << reader.Error().toStdString();
    }
    THttpResponseReader reader;
    EXPECT_STREQ(StepName(Read(reader, "HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n", 64)),
                 "more");
}

// An answer counts as whole only when it ends as its framing says: a header
// with its empty line, a body of the announced length, or a body without a
// length that ends with an orderly close. Anything else says where it broke.
TEST(HttpResponse, AnAnswerCutShortByTheConnectionSaysWhere)
{
    struct TCase {
        QByteArray answer;
        bool reset;
        TStep step;
        QString brokenOff;
    };
    const TCase cases[] = {
        {"", false, TStep::Complete, "broke off in its header"},
        {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n", false, TStep::Complete, "broke off in its header"},
        {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n", true, TStep::Complete, "broke off in its header"},
        {"HTTP/1.0 200 OK\r\nContent-Type: text/h", false, TStep::Complete, "broke off in its header"},
        {"HTTP/1.0 302 Found\r\nLocation: /x\r\n", false, TStep::Relocate, "broke off in its header"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nonly this", false, TStep::Complete,
         "broke off after 9 of the 20 bytes it announced"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n", true, TStep::Complete,
         "broke off after 0 of the 20 bytes it announced"},
        {"HTTP/1.0 200 OK\r\n\r\n<p>Thanks", true, TStep::Complete, "broke off"},
        {"<html>a page without a header", true, TStep::Complete, "broke off"},
        // Whole answers.
        {"HTTP/1.0 200 OK\r\n\r\n<p>Thanks", false, TStep::Complete, ""},
        {"<html>a page without a header", false, TStep::Complete, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK", true, TStep::Complete, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", true, TStep::Complete, ""},
    };
    // One reader for all: each answer starts from nothing.
    THttpResponseReader reader;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.answer.toStdString() + (c.reset ? ", reset" : ", closed"));
        Read(reader, c.answer, 5);
        EXPECT_STREQ(StepName(reader.Closed(c.reset)), StepName(c.step));
        EXPECT_EQ(reader.BrokenOff(), c.brokenOff);
    }
}
