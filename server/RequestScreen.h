#pragma once
// Reads the bytes a client sends, request after request on one connection,
// and lets through only what is well-formed HTTP/1.1 within the limits. The
// HTTP library behind it never sees a request this refuses, so a request line
// with a NUL, a blank before a colon, a malformed length or an unknown
// transfer coding is answered here, once, and nothing of it is served.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct TScreenLimits {
    // The request line, every header line and every trailer line with their
    // line ends; the query's arguments and the trailer lines count as lines.
    std::size_t MaxHeaderBytes = 16 * 1024; // 431
    std::size_t MaxHeaderLines = 64;        // 431
    std::size_t MaxBody = 4096;             // 413, whatever the framing
};

struct TRefusal {
    int Status = 400;
    std::string Reason; // the reason phrase
    std::string Text;   // the body, one line for the client and the log
};

class TRequestScreen {
public:
    explicit TRequestScreen(const TScreenLimits& limits = {});

    // Reads `data` and appends to `pass` the bytes that may go on to the
    // library: a header only once all of it has arrived and is sound, a body
    // as it comes. After a refusal nothing more passes.
    void Take(std::string_view data, std::string& pass);

    const std::optional<TRefusal>& Refusal() const { return refusal; }
    // Whether the refused request's header had already been let through
    // (the refusal came in its body or trailers).
    bool RefusedAfterHeader() const { return refusal && state != TState::Head; }
    // For each header let through since the last call, in order: whether it
    // asked for HEAD (whose answer carries no body).
    std::deque<bool> TakePassed() { return std::exchange(passed, {}); }
    // Whether the connection stands between requests (nothing of the next
    // one read yet).
    bool BetweenRequests() const { return state == TState::Head && head.empty(); }
    // The method and target of the request being read, for the log.
    const std::string& Method() const { return method; }
    const std::string& Target() const { return target; }

private:
    enum class TState { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    void Refuse(int status, const char* reason, std::string text);
    // Checks a complete header, the blank line ending it included.
    void CheckHead(std::string_view header);
    void NoteRequestLine(std::string_view header);
    bool CheckRequestLine(std::string_view requestLine);
    void EndRequest();
    // Takes bytes up to a line end into `line`; true once the line is whole.
    bool TakeLine(std::string_view& data, std::size_t limit);
    void CheckChunkSize(std::string& pass);
    void CheckTrailerLine(std::string& pass);

    TScreenLimits limits;
    TState state = TState::Head;
    std::string head;
    std::string line;
    std::string method;
    std::string target;
    std::size_t headerBytes = 0; // of the current request, trailers included
    std::size_t headerLines = 0;
    std::size_t bodyLeft = 0;    // of a Content-Length body, or of the current chunk
    std::size_t bodyTaken = 0;   // decoded body bytes of a chunked request
    std::optional<TRefusal> refusal;
    std::deque<bool> passed;
};
