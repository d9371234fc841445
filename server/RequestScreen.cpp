/*
 * Screens a client's byte stream as a state machine: Take feeds bytes through the head, body,
 * chunk and trailer states, and appends to the caller's pass string only what each state has
 * checked. A header is held in head until its closing blank line arrives. NoteRequestLine,
 * CheckRequestLine and CheckHead then judge it and pick the framing that sets the next state.
 * Chunk-size and trailer lines are gathered one at a time in line by TakeLine. A failed check
 * calls Refuse, which records the refusal and frees the buffers, and Take passes nothing after
 * that; EndRequest returns to the head state with the per-request counters cleared.
 */
#include "RequestScreen.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

// A chunk's size line is a few hex digits and perhaps an extension; a longer
// one is no real client's.
constexpr std::size_t MaxChunkLine = 1024;

// Letters and digits are matched by ASCII range and the rest by the list, so no byte of 0x80 or
// above is a token character.
bool IsTokenChar(unsigned char c)
{
    static constexpr std::string_view others = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           others.find(static_cast<char>(c)) != std::string_view::npos;
}

// An empty text is no token, so an empty method or header name fails here.
bool IsToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return IsTokenChar(static_cast<unsigned char>(c));
    });
}

// Field values may hold blanks, tabs, visible characters and bytes of other
// encodings, but no control character.
bool IsFieldText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
    });
}

// Strips only blanks and tabs at both ends; a CR or other byte stays for the caller to judge.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds ASCII case by setting bit 0x20 in both bytes, so 'L' (0x4C) matches 'l' (0x6C); the
// lengths must be equal first, so "Content-Lengthx" does not match.
bool SameName(std::string_view name, std::string_view wanted)
{
    return name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
               return (a | 0x20) == (b | 0x20);
           });
}

// Splits on commas, trims each item and drops empty ones, so "5, ,5" gives two items and "" gives
// none. The loop runs while start <= size so that the text after the last comma is taken too.
std::vector<std::string_view> ListItems(std::string_view value)
{
    std::vector<std::string_view> items;
    for (std::size_t start = 0; start <= value.size();) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        if (const auto item = Trimmed(value.substr(start, comma - start)); !item.empty()) {
            items.push_back(item);
        }
        start = comma + 1;
    }
    return items;
}

} // namespace

TRequestScreen::TRequestScreen(const TScreenLimits& bounds) : limits(bounds) {}

void TRequestScreen::Refuse(int status, const char* reason, std::string text)
{
    refusal = TRefusal{status, reason, std::move(text)};
    // Head still holds bytes only when Take's size check refuses an unfinished header; its request
    // line, even cut short, is noted for the log. A refusal from CheckHead finds head already
    // moved out and method and target already set.
    if (state == TState::Head && !head.empty()) {
        NoteRequestLine(head);
    }
    // Nothing more is read: what was held goes.
    std::string().swap(head);
    // Swapping with a fresh string, unlike clear, gives back the capacity, up to MaxHeaderBytes +
    // 2 bytes.
    std::string().swap(line);
}

// Takes method and target without judging them: method runs to the first blank, target to the
// next. "GET  / HTTP/1.1" gives an empty target, and a line with no blank gives the whole line as
// method; CheckRequestLine refuses both.
void TRequestScreen::NoteRequestLine(std::string_view header)
{
    const std::string_view first = header.substr(0, header.find("\r\n"));
    const std::size_t blank = std::min(first.find(' '), first.size());
    method = first.substr(0, blank);
    const std::string_view rest = first.substr(std::min(blank + 1, first.size()));
    target = rest.substr(0, std::min(rest.find(' '), rest.size()));
}

void TRequestScreen::Take(std::string_view data, std::string& pass)
{
    // Each turn lets the current state consume what it can; a state waiting for more bytes empties
    // data or returns, and a refusal ends the loop.
    while (!data.empty() && !refusal) {
        switch (state) {
        case TState::Head: {
            // Blank lines between requests are allowed and dropped.
            while (head.empty() && !data.empty() && (data.front() == '\r' || data.front() == '\n')) {
                data.remove_prefix(1);
            }
            if (data.empty()) {
                return;
            }
            // The header with its closing blank line, and not a byte more held.
            const std::size_t room = limits.MaxHeaderBytes + 2 - std::min(head.size(), limits.MaxHeaderBytes + 2);
            // The terminator may straddle the previous append, so the search starts three bytes
            // back: with head ending in "\r\n\r" and data beginning with "\n", the terminator is
            // found at head.size() - 3.
            const std::size_t from = head.size() < 3 ? 0 : head.size() - 3;
            head.append(data.substr(0, room));
            const std::size_t end = head.find("\r\n\r\n", from);
            if (end == std::string::npos) {
                // With no end found and all the room filled, the header can only be over the
                // limit; shorter data may still be followed by the rest.
                if (data.size() >= room) {
                    Refuse(431, "Request Header Fields Too Large",
                           "the request header is larger than 16 KiB or 64 lines");
                }
                return;
            }
            // Gives back to data what was appended past the blank line. With head "GET /
            // HTTP/1.1\r\n" (16 bytes) and data "\r\nXY", 4 bytes are appended and end is 14, so
            // 20 - 14 - 4 = 2 are extra; 2 are consumed and "XY" stays in data.
            data.remove_prefix(std::min(data.size(), room) - (head.size() - end - 4));
            head.resize(end + 4);
            std::string header;
            header.swap(head);
            NoteRequestLine(header);
            // Read before CheckHead, because a request without a body ends inside CheckHead and
            // EndRequest clears method.
            const bool asksHead = method == "HEAD";
            CheckHead(header);
            if (refusal) {
                return;
            }
            // Only a header CheckHead accepts is passed, whole, with one entry in passed per
            // header, in order.
            pass += header;
            passed.push_back(asksHead);
            break;
        }
        case TState::Body: {
            // Body bytes pass as they arrive, never past the declared length; what follows is left
            // for the next request's head.
            const std::size_t n = std::min(bodyLeft, data.size());
            pass.append(data.substr(0, n));
            data.remove_prefix(n);
            bodyLeft -= n;
            if (bodyLeft == 0) {
                EndRequest();
            }
            break;
        }
        case TState::ChunkSize:
            if (TakeLine(data, MaxChunkLine)) {
                CheckChunkSize(pass);
            }
            break;
        case TState::ChunkData: {
            const std::size_t n = std::min(bodyLeft, data.size());
            pass.append(data.substr(0, n));
            data.remove_prefix(n);
            bodyLeft -= n;
            if (bodyLeft == 0) {
                state = TState::ChunkEnd;
            }
            break;
        }
        case TState::ChunkEnd:
            // A limit of 2 lets only CR LF through TakeLine; a data byte beyond the chunk's size
            // makes TakeLine refuse the line.
            if (TakeLine(data, 2)) {
                if (line != "\r\n") {
                    Refuse(400, "Bad Request", "a chunk is longer than its size says");
                    return;
                }
                pass += line;
                line.clear();
                state = TState::ChunkSize;
            }
            break;
        case TState::Trailer:
            // The budget is what the header has left plus two, so the closing CR LF still fits
            // when exactly MaxHeaderBytes are used; the min keeps the subtraction from wrapping.
            if (TakeLine(data, limits.MaxHeaderBytes + 2 - std::min(headerBytes, limits.MaxHeaderBytes))) {
                CheckTrailerLine(pass);
            }
            break;
        }
    }
}

bool TRequestScreen::TakeLine(std::string_view& data, std::size_t limit)
{
    const std::size_t newline = data.find('\n');
    const std::size_t n = newline == std::string_view::npos ? data.size() : newline + 1;
    // Checked before appending, so line never grows past limit; the state decides the refusal: 431
    // for trailers, otherwise a malformed chunk.
    if (line.size() + n > limit) {
        if (state == TState::Trailer) {
            Refuse(431, "Request Header Fields Too Large", "the request header and trailers are larger than 16 KiB");
        } else {
            Refuse(400, "Bad Request", "a malformed chunk");
        }
        return false;
    }
    line.append(data.substr(0, n));
    data.remove_prefix(n);
    if (newline == std::string_view::npos) {
        return false;
    }
    // A whole line must end in CR LF with no other CR or LF, so "a\rb\r\n" is refused because its
    // first CR is not at size - 2.
    if (line.size() < 2 || line[line.size() - 2] != '\r' ||
        line.find_first_of("\r\n") != line.size() - 2) {
        Refuse(400, "Bad Request", "a line does not end in CR LF");
        return false;
    }
    return true;
}

void TRequestScreen::CheckChunkSize(std::string& pass)
{
    const std::string_view text(line.data(), line.size() - 2);
    const std::size_t digits = std::min(text.find_first_not_of("0123456789abcdefABCDEF"), text.size());
    std::string_view extension = Trimmed(text.substr(digits));
    // Needs at least one hex digit, then nothing or, after blanks, an extension starting with ';':
    // "1a;x=y" passes, while "1a x" and " 1a" do not.
    if (digits == 0 || (!extension.empty() && (extension.front() != ';' || !IsFieldText(extension)))) {
        Refuse(400, "Bad Request", "a malformed chunk size");
        return;
    }
    std::size_t size = 0;
    // A size that overflows size_t comes back as an error and is refused as too large, like any
    // chunk that would take the decoded body past MaxBody. With MaxBody 4096 and 4000 taken, "64"
    // (100) is refused because 96 remain; bodyTaken stays within MaxBody, so the subtraction
    // cannot wrap.
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, size, 16);
    if (error != std::errc() || size > limits.MaxBody - bodyTaken) {
        Refuse(413, "Content Too Large", "the request body is larger than 4 KiB");
        return;
    }
    pass += line;
    line.clear();
    bodyTaken += size;
    bodyLeft = size;
    state = size == 0 ? TState::Trailer : TState::ChunkData;
}

void TRequestScreen::CheckTrailerLine(std::string& pass)
{
    // The blank line ends both the trailers and the request, and is passed so that the library
    // sees the whole chunked body.
    if (line == "\r\n") {
        pass += line;
        EndRequest();
        return;
    }
    const std::string_view field(line.data(), line.size() - 2);
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || !IsToken(field.substr(0, colon)) || !IsFieldText(field.substr(colon + 1))) {
        Refuse(400, "Bad Request", "a malformed trailer line");
        return;
    }
    // Trailer lines count toward the request's header totals, CR LF included, so header and
    // trailers share one limit.
    headerBytes += line.size();
    ++headerLines;
    if (headerBytes > limits.MaxHeaderBytes || headerLines > limits.MaxHeaderLines) {
        Refuse(431, "Request Header Fields Too Large", "the request header and trailers are larger than 16 KiB or 64 lines");
        return;
    }
    pass += line;
    line.clear();
}

// Relies on the method and target that NoteRequestLine took from this same line.
bool TRequestScreen::CheckRequestLine(std::string_view requestLine)
{
    const std::size_t first = requestLine.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : requestLine.find(' ', first + 1);
    if (second == std::string_view::npos || !IsToken(method) || target.empty()) {
        Refuse(400, "Bad Request", "a malformed request line");
        return false;
    }
    // No byte of the target is a blank, a control character (a NUL would cut
    // the path short behind this) or outside ASCII: such bytes are sent escaped.
    if (std::any_of(target.begin(), target.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte >= 0x7F;
        })) {
        Refuse(400, "Bad Request", "a control character, blank or non-ASCII byte in the request target");
        return false;
    }
    // The version is everything after the second blank, so with a third blank, as in "GET /
    // HTTP/1.1 x", it matches neither version and is malformed.
    const std::string_view version = requestLine.substr(second + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        const bool wellFormed = version.size() == 8 && version.starts_with("HTTP/") && version[6] == '.' &&
                                std::isdigit(static_cast<unsigned char>(version[5])) != 0 &&
                                std::isdigit(static_cast<unsigned char>(version[7])) != 0;
        if (wellFormed) {
            Refuse(505, "HTTP Version Not Supported", "only HTTP/1.0 and HTTP/1.1 are served");
        } else {
            Refuse(400, "Bad Request", "a malformed request line");
        }
        return false;
    }
    return true;
}

void TRequestScreen::CheckHead(std::string_view header)
{
    // Without its closing blank line.
    const std::string_view text = header.substr(0, header.size() - 2);
    // Counts the request line and each header line with their CR LFs, leaving out the closing
    // blank line.
    headerBytes = text.size();
    headerLines = 0;
    if (headerBytes > limits.MaxHeaderBytes) {
        Refuse(431, "Request Header Fields Too Large", "the request header is larger than 16 KiB or 64 lines");
        return;
    }
    std::vector<std::string_view> lines;
    // Since text ends in CR LF, each find succeeds. No line is empty: the header ends at its first
    // blank line, and Take drops line ends that lead it.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // A lone CR or LF is a line end to some readers and not to others.
    if (std::any_of(lines.begin(), lines.end(),
                    [](std::string_view l) { return l.find_first_of("\r\n") != std::string_view::npos; })) {
        Refuse(400, "Bad Request", "a line does not end in CR LF");
        return;
    }
    if (!CheckRequestLine(lines.front())) {
        return;
    }
    std::vector<std::string_view> lengths;
    std::vector<std::string_view> codings;
    bool transferEncoding = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view field = lines[i];
        const std::size_t colon = field.find(':');
        if (field.empty() || colon == std::string_view::npos) {
            Refuse(400, "Bad Request", "a header line without a colon");
            return;
        }
        const std::string_view name = field.substr(0, colon);
        // A leading blank marks a folded continuation of the line before, which is refused rather
        // than joined.
        if (field.front() == ' ' || field.front() == '\t') {
            Refuse(400, "Bad Request", "a header line begins with a blank");
            return;
        }
        if (name.back() == ' ' || name.back() == '\t') {
            Refuse(400, "Bad Request", "a blank before the colon of a header line");
            return;
        }
        if (!IsToken(name) || !IsFieldText(field.substr(colon + 1))) {
            Refuse(400, "Bad Request", "a control character or a malformed name in a header line");
            return;
        }
        const std::string_view value = Trimmed(field.substr(colon + 1));
        if (SameName(name, "Content-Length")) {
            const auto items = ListItems(value);
            lengths.insert(lengths.end(), items.begin(), items.end());
            // A value with no items, such as "" or ",", is kept whole so that the length check
            // below refuses it as malformed.
            if (items.empty()) {
                lengths.push_back(value);
            }
        } else if (SameName(name, "Transfer-Encoding")) {
            transferEncoding = true;
            const auto items = ListItems(value);
            codings.insert(codings.end(), items.begin(), items.end());
        }
    }
    // The request line is not counted; each query argument adds a line, so "/a?x=1&y=2" adds 1 + 1
    // = 2.
    headerLines = lines.size() - 1;
    if (const std::size_t query = target.find('?'); query != std::string::npos) {
        headerLines += 1 + static_cast<std::size_t>(std::count(target.begin() + static_cast<std::ptrdiff_t>(query),
                                                               target.end(), '&'));
    }
    if (headerLines > limits.MaxHeaderLines) {
        Refuse(431, "Request Header Fields Too Large",
               "the request header and its query arguments are more than 64 lines");
        return;
    }

    // One framing of one body: a server and a proxy in front of it must not
    // read different requests out of the same bytes.
    if (transferEncoding && !lengths.empty()) {
        Refuse(400, "Bad Request", "both Content-Length and Transfer-Encoding");
        return;
    }
    if (transferEncoding) {
        // Every coding must be chunked in any case, or the answer is 501; then there must be
        // exactly one, so "chunked, chunked" or an empty value is a 400.
        for (const std::string_view coding : codings) {
            if (!SameName(coding, "chunked")) {
                Refuse(501, "Not Implemented", "only the chunked transfer coding is supported");
                return;
            }
        }
        if (codings.size() != 1) {
            Refuse(400, "Bad Request", "a malformed Transfer-Encoding");
            return;
        }
        bodyTaken = 0;
        state = TState::ChunkSize;
        return;
    }
    std::optional<std::size_t> length;
    // Only digits are allowed, so signs and blanks are malformed. Agreeing items such as "5, 5"
    // make one length, while "5, 6" conflict.
    for (const std::string_view item : lengths) {
        if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos) {
            Refuse(400, "Bad Request", "a malformed Content-Length");
            return;
        }
        std::size_t value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (error != std::errc() || value > limits.MaxBody) {
            Refuse(413, "Content Too Large", "the request body is larger than 4 KiB");
            return;
        }
        if (length && *length != value) {
            Refuse(400, "Bad Request", "conflicting Content-Length headers");
            return;
        }
        length = value;
    }
    // No Content-Length, or a length of zero, means no body, and the request ends with its header.
    if (length.value_or(0) > 0) {
        bodyLeft = *length;
        state = TState::Body;
    } else {
        EndRequest();
    }
}

// Runs only after a request has passed whole; it resets every per-request field and keeps limits,
// refusal and passed, so the next head starts afresh.
void TRequestScreen::EndRequest()
{
    state = TState::Head;
    method.clear();
    target.clear();
    std::string().swap(head);
    std::string().swap(line);
    headerBytes = 0;
    headerLines = 0;
    bodyLeft = 0;
    bodyTaken = 0;
}
