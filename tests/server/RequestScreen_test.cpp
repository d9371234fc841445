// The screen in front of the HTTP library: which byte streams pass whole,
// which are refused and with what status, however the bytes are cut up.

#include "RequestScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TOutcome {
    int Status = 0; // 0: nothing refused
    // The bytes the screen let through, in order, across every Take.
    std::string Passed;
};

// Feeds bytes in pieces of piece bytes, with the last piece possibly shorter. piece must not be 0,
// or at never advances. The status is read once, after all pieces, from Refusal().
TOutcome Screen(const std::string& bytes, std::size_t piece)
{
    TRequestScreen screen;
    TOutcome outcome;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        screen.Take(std::string_view(bytes).substr(at, piece), outcome.Passed);
    }
    outcome.Status = screen.Refusal() ? screen.Refusal()->Status : 0;
    return outcome;
}

// Host is the only header line besides those passed in.
std::string Get(const std::string& target, const std::string& headers = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
}

std::string Post(const std::string& headers, const std::string& body)
{
    return "POST /morvask/submit.php HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + body;
}

// For a count of 2 this builds "X-0: a\r\nX-1: a\r\n".
std::string Lines(int count, const char* prefix = "X-")
{
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += prefix + std::to_string(i) + ": a\r\n";
    }
    return lines;
}

TEST(RequestScreen, EachRequestPassesWholeOrIsRefusedWithItsStatus)
{
    const std::string body = "n=Ann&l=3";
    const std::string length = "Content-Length: 9\r\n";
    const std::string chunked = "Transfer-Encoding: chunked\r\n";
    // a=0 plus a=1 through a=62 make 63 arguments.
    std::string arguments = "/morvask/?a=0";
    for (int i = 1; i < 63; ++i) {
        arguments += "&a=" + std::to_string(i);
    }
    // "GET /morvask/ HTTP/1.1\r\nHost: x\r\n" is 33 bytes; one more line pads it.
    const auto padded = [](std::size_t size) { return Get("/morvask/", "X-P: " + std::string(size - 33 - 7, 'p') + "\r\n"); };
    struct TCase {
        const char* Label;
        std::string Bytes;
        int Status;
    };
    // Status 0 means the bytes must pass whole. The limits shown are 64 header lines counting
    // Host, 16384 header bytes and a body of at most 4096 bytes. Trailers are held to the same
    // line and byte limits. Chunk sizes are hex: "1001" is 4097, and "800" plus "801" is 4097.
    const std::vector<TCase> cases = {
        {"a plain GET", Get("/morvask/"), 0},
        {"a POST with its length", Post(length, body), 0},
        {"the same length twice", Post(length + length, body), 0},
        {"a chunked POST", Post(chunked, "9\r\n" + body + "\r\n0\r\n\r\n"), 0},
        {"a chunk with an extension and a trailer", Post(chunked, "9;x=y\r\n" + body + "\r\n0\r\nX-T: t\r\n\r\n"), 0},
        {"a header of exactly 16 KiB", padded(16384), 0},
        {"a header of 16 KiB and a byte", padded(16385), 431},
        {"63 query arguments and Host", Get(arguments), 0},
        {"64 query arguments and Host", Get(arguments + "&b=1"), 431},
        {"64 header lines", Get("/morvask/", Lines(63)), 0},
        {"65 header lines", Get("/morvask/", Lines(64)), 431},
        {"trailers past 64 lines", Post(chunked, "9\r\n" + body + "\r\n0\r\n" + Lines(64, "T-") + "\r\n"), 431},
        {"trailers past 16 KiB", Post(chunked, "9\r\n" + body + "\r\n0\r\nT: " + std::string(16400, 't') + "\r\n\r\n"),
         431},
        {"a blank before a colon", Post(length + "Transfer-Encoding : chunked\r\n", body), 400},
        {"a tab before a colon", Get("/morvask/", "Host\t: y\r\n"), 400},
        {"a folded header line", Get("/morvask/", "X-a: b\r\n c\r\n"), 400},
        {"a line without a colon", Get("/morvask/", "X-a\r\n"), 400},
        {"a control byte in a value", Get("/morvask/", std::string("X-a: b\x01") + "\r\n"), 400},
        {"a lone LF in the header", "GET /morvask/ HTTP/1.1\nHost: x\r\n\r\n", 400},
        {"a NUL in the target", Get(std::string("/morvask/\0x", 11)), 400},
        {"a control byte in the target", Get("/morvask/\x1b"), 400},
        {"DEL in the target", Get("/morvask/\x7f"), 400},
        {"a byte outside ASCII in the target", Get("/morvask/\xc2\x85"), 400},
        {"two blanks in the request line", "GET  /morvask/ HTTP/1.1\r\n\r\n", 400},
        {"a NUL in the version", std::string("GET / HTTP/1.1\0\r\n\r\n", 19), 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a length with letters", Post("Content-Length: 9x\r\n", body), 400},
        {"a length with a sign", Post("Content-Length: +9\r\n", body), 400},
        {"an empty length", Post("Content-Length:\r\n", body), 400},
        {"two different lengths", Post(length + "Content-Length: 8\r\n", body), 400},
        {"a length over 4 KiB", Post("Content-Length: 4097\r\n", body), 413},
        {"a length beyond 64 bits", Post("Content-Length: 99999999999999999999999\r\n", body), 413},
        {"a length and chunked", Post(length + chunked, "9\r\n" + body + "\r\n0\r\n\r\n"), 400},
        {"gzip", Post("Transfer-Encoding: gzip\r\n", body), 501},
        {"gzip then chunked", Post("Transfer-Encoding: gzip, chunked\r\n", "9\r\n" + body + "\r\n0\r\n\r\n"), 501},
        {"chunked in two header lines", Post(chunked + chunked, "9\r\n" + body + "\r\n0\r\n\r\n"), 400},
        {"a chunk over 4 KiB", Post(chunked, "1001\r\n"), 413},
        {"chunks adding up to 4 KiB and a byte",
         Post(chunked, "800\r\n" + std::string(2048, 'x') + "\r\n801\r\n" + std::string(2049, 'x') + "\r\n0\r\n\r\n"), 413},
        {"a chunk longer than its size", Post(chunked, "2\r\nabc\r\n0\r\n\r\n"), 400},
        {"a chunk size not in hex", Post(chunked, "g\r\nx\r\n0\r\n\r\n"), 400},
        {"a sound request, then a NUL in the next", Get("/morvask/") + Get(std::string("/\0", 2)), 400},
    };
    for (const TCase& c : cases) {
        // Whole, and a byte at a time: where the reads fall changes nothing.
        for (const std::size_t piece : {c.Bytes.size(), std::size_t{1}}) {
            // One piece feeds everything in a single call. Pieces of 1 split every line and every
            // CRLF.
            const TOutcome outcome = Screen(c.Bytes, piece);
            EXPECT_EQ(outcome.Status, c.Status) << c.Label << " (pieces of " << piece << ")";
            if (c.Status == 0) {
                EXPECT_EQ(outcome.Passed, c.Bytes) << c.Label;
            } else {
                // Only bytes as sent pass, and never the refused request whole.
                EXPECT_TRUE(c.Bytes.starts_with(outcome.Passed)) << c.Label;
                // Passed is a prefix of what was sent and shorter than it, so a refused request
                // never passes in full. In the last case the sound first request may still pass.
                EXPECT_LT(outcome.Passed.size(), c.Bytes.size()) << c.Label;
            }
        }
    }
}

TEST(RequestScreen, HeadersAreHeldUntilWholeAndPipelinedRequestsPassInOrder)
{
    TRequestScreen screen;
    std::string passed;
    const std::string first = Get("/morvask/");
    // Every byte but the last, so the header's final LF is missing and nothing passes yet.
    screen.Take(first.substr(0, first.size() - 1), passed);
    EXPECT_EQ(passed, "") << "half a header is held back";
    EXPECT_TRUE(screen.TakePassed().empty());
    const std::string second = "HEAD /morvask/records.json HTTP/1.1\r\nHost: x\r\n\r\n";
    // The last byte completes the GET, and a whole HEAD follows in the same call; both pass, in
    // order.
    screen.Take(first.substr(first.size() - 1) + second, passed);
    EXPECT_EQ(passed, first + second);
    // One flag per passed request, in order: false for the GET, true for the HEAD.
    EXPECT_EQ(screen.TakePassed(), (std::deque<bool>{false, true}));
    EXPECT_TRUE(screen.BetweenRequests());
    // The target holds a control byte, so the request is refused with 400 before any of its header
    // passes.
    screen.Take(Get(std::string("/\x01")), passed);
    ASSERT_TRUE(screen.Refusal());
    EXPECT_EQ(screen.Refusal()->Status, 400);
    EXPECT_FALSE(screen.RefusedAfterHeader());
    EXPECT_EQ(screen.Target(), "/\x01") << "the log names the refused request";
    EXPECT_EQ(passed, first + second);
    // A sound request after the refusal still passes nothing.
    screen.Take(Get("/morvask/"), passed);
    EXPECT_EQ(passed, first + second) << "nothing passes after a refusal";
}

TEST(RequestScreen, ARefusalInTheBodyComesAfterTheHeaderWentOn)
{
    TRequestScreen screen;
    std::string passed;
    // The header alone, with an empty body.
    const std::string header = Post("Transfer-Encoding: chunked\r\n", "");
    // The 5-byte chunk passes. The next size, 2000 in hex or 8192 bytes, is over the 4096-byte
    // limit, so the request is refused with 413 after its header has already passed.
    screen.Take(header + "5\r\nabcde\r\n2000\r\n", passed);
    ASSERT_TRUE(screen.Refusal());
    EXPECT_EQ(screen.Refusal()->Status, 413);
    EXPECT_TRUE(screen.RefusedAfterHeader());
    EXPECT_EQ(passed, header + "5\r\nabcde\r\n");
    // Method names the method of the refused request.
    EXPECT_EQ(screen.Method(), "POST");
}

} // namespace
