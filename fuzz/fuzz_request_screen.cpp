// Arbitrary bytes from a client, read by the screen in front of the records
// server's HTTP library. Whatever the bytes, only bytes as sent pass, in
// order; a refusal carries one of the statuses the screen answers with; and
// where the reads fall changes nothing: the bytes taken whole and taken in
// pieces give the same bytes passed and the same refusal.
//
// Input: byte 0 holds the size of the pieces less one; the rest is what the
// client sends.

#include "RequestScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

struct TRun {
    std::string Passed;
    int Status = 0;
    std::size_t Requests = 0;
};

TRun Screen(std::string_view bytes, std::size_t piece)
{
    TRequestScreen screen;
    TRun run;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        screen.Take(bytes.substr(at, piece), run.Passed);
        run.Requests += screen.TakePassed().size();
    }
    run.Status = screen.Refusal() ? screen.Refusal()->Status : 0;
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const TRun whole = Screen(bytes, bytes.size() + 1);
    const TRun pieces = Screen(bytes, piece);
    Require(whole.Passed == pieces.Passed, "the bytes passed depend on where the reads fall");
    Require(whole.Status == pieces.Status, "the refusal depends on where the reads fall");
    Require(whole.Requests == pieces.Requests, "the headers passed depend on where the reads fall");
    // Blank lines between requests are dropped; every other byte passes as sent.
    std::size_t at = 0;
    for (const char c : whole.Passed) {
        while (at < bytes.size() && bytes[at] != c && (bytes[at] == '\r' || bytes[at] == '\n')) {
            ++at;
        }
        Require(at < bytes.size() && bytes[at] == c, "a byte passed that was not sent");
        ++at;
    }
    const int status = whole.Status;
    Require(status == 0 || status == 400 || status == 413 || status == 431 || status == 501 || status == 505,
            "a refusal with a status the screen does not answer with");
    return 0;
}
