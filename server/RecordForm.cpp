/*
 * Turns a submitted form body into a checked TRecord or one refusal reason. Check splits the body
 * on '&' and form-decodes each one-letter field. It then widens the Latin-1 name to UTF-8 and
 * trims and normalizes it with the code point helpers. Next it checks the level, and the steps
 * against the optima given at construction. Last come the time stamp against the receiver's clock
 * and the record code. The first rule that fails ends the check; ComputeOptima, ParseStamp and
 * LocalNow supply the optima and clock values Check works with.
 */
#include "RecordForm.h"

#include "model/Puzzles.h"
#include "model/Solver.h"
#include "recordcode/RecordCode.h"

#include <charconv>
#include <ctime>
#include <map>
#include <utility>

namespace {

// The six field letters; Check requires each exactly once, and its missing-field loop walks them
// in this order, so a body lacking both n and l is refused for n.
constexpr std::string_view FieldKeys = "nlstmv";

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Form decoding: '+' is a blank, %XX a byte; nothing when an escape is broken.
std::optional<std::string> FormDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A '%' needs two more characters: for "%4" at the end, i + 2 equals the size and the
            // whole value is refused rather than cut short.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // Example: "%E9" gives 14 * 16 + 9 = 233, the byte 0xE9, which stays a raw Latin-1
            // byte until Check widens it to UTF-8.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Characters that leave no mark on the page: blanks, C0 controls, the no-break
// and other typographic spaces, the soft hyphen, and the zero-width ones. A
// name of these alone would show as an empty row.
bool IsInvisible(char32_t c)
{
    return c <= 0x20 || c == 0xA0 || c == 0xAD || c == 0x034F || c == 0x115F || c == 0x1160 ||
           c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0;
}

// The blanks a browser shows as one space each, and a run of them as one.
bool IsBlank(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point that starts at `at` of valid UTF-8, and its length in bytes.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view utf8, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The length comes from the lead byte alone, so the input must already be valid UTF-8.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead keeps only its payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    return {c, length};
}

// Drops invisible characters from both ends of valid UTF-8.
std::string_view TrimInvisible(std::string_view utf8)
{
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        const auto [c, length] = DecodeAt(utf8, begin);
        if (!IsInvisible(c)) {
            break;
        }
        begin += length;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last code point,
        // never below begin.
        while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) {
            --start;
        }
        if (!IsInvisible(DecodeAt(utf8, start).first)) {
            break;
        }
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

// Counts the bytes that are not continuation bytes; a two-byte 'é' counts once, so MaxNameLength
// limits characters, not bytes.
std::size_t CodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// A decimal number of digits only (an optional '-' where allowed) that fits
// 32 bits; nothing otherwise.
std::optional<std::int32_t> ParseWhole(std::string_view text, bool allowMinus)
{
    // The '-' is skipped only for the digit check; from_chars below reads the whole text, sign
    // included.
    const std::string_view digits = (allowMinus && !text.empty() && text.front() == '-') ? text.substr(1) : text;
    // Ten digits at most keeps the value inside 64 bits before the 32-bit range check; "-" alone
    // leaves no digits and is refused. Example: "2147483648" passes here but exceeds INT32_MAX
    // below.
    if (digits.empty() || digits.size() > 10) {
        return std::nullopt;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

TCheckResult Refuse(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

} // namespace

TOptima ComputeOptima()
{
    TPuzzles puzzles;
    TOptima optima{};
    // Index n - 1 holds puzzle n's optimum, taken as the size of SolvePuzzle's result.
    for (std::int32_t n = 1; n <= TPuzzles::Count; ++n) {
        optima[static_cast<std::size_t>(n - 1)] = static_cast<std::int32_t>(SolvePuzzle(puzzles, n).size());
    }
    return optima;
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // Each byte from 0x80 up is one code point below U+0100 and becomes two bytes: 0xE9
            // gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::optional<std::chrono::local_seconds> ParseStamp(std::string_view stamp)
{
    // The length and all-digit checks make every field below parse in full, so from_chars needs no
    // error check and no field can be negative.
    if (stamp.size() != 14) {
        return std::nullopt;
    }
    for (const char c : stamp) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        std::from_chars(stamp.data() + at, stamp.data() + at + length, value);
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{field(0, 4)}, month{static_cast<unsigned>(field(4, 2))},
                              day{static_cast<unsigned>(field(6, 2))}};
    const int hour = field(8, 2);
    const int minute = field(10, 2);
    const int second = field(12, 2);
    // year_month_day::ok rejects impossible days such as day 31 of a 30-day month or February 29
    // outside leap years; year 0 is refused separately.
    if (!date.ok() || date.year() == year{0} || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return local_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

std::chrono::local_seconds LocalNow()
{
    using namespace std::chrono;
    // Reads local calendar fields through localtime_r, so the result follows this machine's time
    // zone, the same kind of clock a player's stamp is written in.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    // tm_sec may be 60 on a leap second; the clock then reads one second later.
    return local_days{date} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
}

TCheckResult TRecordRules::Check(std::string_view body, std::chrono::local_seconds now) const
{
    std::map<char, std::string> fields;
    std::size_t start = 0;
    // The <= makes an empty body, or one ending in '&', yield an empty pair, which fails the test
    // below.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = pair.find('=');
        // equals must be exactly 1: one known letter, then '='. Example: "n=Bob&l=3" gives the
        // pairs "n=Bob" and "l=3"; "nn=Bob" or "x=1" is refused.
        if (equals != 1 || FieldKeys.find(pair[0]) == std::string_view::npos) {
            return Refuse("malformed form: every field must be one of n, l, s, t, m, v followed by '='");
        }
        auto value = FormDecode(pair.substr(2));
        if (!value) {
            return Refuse(std::string("malformed form: bad %-escape in field ") + pair[0]);
        }
        // emplace keeps the first value and reports false for a repeated letter, so a second "l="
        // cannot override the first.
        if (!fields.emplace(pair[0], std::move(*value)).second) {
            return Refuse(std::string("malformed form: field ") + pair[0] + " given twice");
        }
    }
    for (const char key : FieldKeys) {
        if (!fields.contains(key)) {
            return Refuse(std::string("malformed form: field ") + key + " missing");
        }
    }

    if (fields['v'] != "1.0") {
        return Refuse("unsupported version");
    }

    // Latin-1 widening makes valid UTF-8 of any bytes, as TrimInvisible and DecodeAt need;
    // trimming then drops blanks and other invisible characters at both ends.
    const std::string utf8Name = Latin1ToUtf8(fields['n']);
    const std::string_view name = TrimInvisible(utf8Name);
    // Two names the page shows alike are one name: a character that leaves no
    // mark is refused wherever it stands, and a run of blanks of any kind is
    // one plain blank, as the browser shows it.
    std::string shown;
    bool lastBlank = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto [c, length] = DecodeAt(name, at);
        // Controls inside the name are refused; at the ends, trimming has already dropped them.
        if (c < 32 || (c >= 127 && c < 160)) {
            return Refuse("the name contains control characters");
        }
        // Example: "Bo%A0+b" decodes to Bo, no-break space, space, b, and is kept as "Bo b".
        if (IsBlank(c)) {
            if (!lastBlank) {
                shown += ' ';
            }
            lastBlank = true;
        } else if (IsInvisible(c)) {
            return Refuse("the name contains an invisible character such as a soft hyphen");
        } else {
            shown.append(name.substr(at, length));
            lastBlank = false;
        }
        at += length;
    }
    // Length is measured on the normalized name, after each run of blanks has shrunk to one.
    if (shown.empty() || CodePoints(shown) > MaxNameLength) {
        return Refuse("the name must be 1 to 30 visible characters");
    }

    // The level is checked before Optimum is called, because Optimum indexes the optima with at()
    // and would throw outside 1..10.
    const auto level = ParseWhole(fields['l'], false);
    if (!level || *level < 1 || *level > 10) {
        return Refuse("the level must be 1 to 10");
    }
    const auto steps = ParseWhole(fields['s'], false);
    if (!steps) {
        return Refuse("the steps must be a whole number");
    }
    // Any count at or above the puzzle's optimum passes; only a count below it is impossible.
    if (*steps < Optimum(*level)) {
        return Refuse("fewer steps than puzzle " + std::to_string(*level) + " can be solved in (" +
                      std::to_string(Optimum(*level)) + ")");
    }

    const std::string& stamp = fields['t'];
    const auto when = ParseStamp(stamp);
    if (!when) {
        return Refuse("the time stamp is not a real date and time (yyyymmddhhnnss)");
    }
    // The game did not exist before 2000; an earlier stamp would rank first
    // among equal moves for ever.
    if (*when < std::chrono::local_days{std::chrono::year{2000} / 1 / 1}) {
        return Refuse("the time stamp lies before the year 2000");
    }
    // Both windows are measured from the receiver's local time `now`: a stamp up to 24 hours ahead
    // of it or 8 days behind it is taken.
    if (*when > now + MaxStampAhead) {
        return Refuse("the time stamp lies in the future");
    }
    if (*when < now - MaxStampBehind) {
        return Refuse("the time stamp is more than 8 days old");
    }

    // The code may be negative, and must equal what RecordCode computes from the stamp text, level
    // and steps exactly as sent.
    const auto code = ParseWhole(fields['m'], true);
    if (!code || *code != RecordCode(stamp, *level, *steps)) {
        return Refuse("the record code does not match");
    }

    // Address is left empty here; Check never sets it.
    TRecord record;
    record.Name = std::move(shown);
    record.Level = *level;
    record.Steps = *steps;
    record.Stamp = stamp;
    record.Code = *code;
    return {std::move(record), {}};
}
