#pragma once
// The record a player submits after a win: the form body it arrives in, and
// the rules a record must pass before the site keeps it.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TRecord {
    std::string Name; // UTF-8, trimmed
    std::int32_t Level = 0;
    std::int32_t Steps = 0;
    std::string Stamp; // yyyymmddhhnnss, the player's local time
    std::int32_t Code = 0;
    std::string Address; // the sender's network address, known to the server alone
};

// Either a record that passed every rule, or the reason it was refused.
struct TCheckResult {
    std::optional<TRecord> Record;
    std::string Reason;
};

// The fewest moves of puzzles 1..10, index 0 for puzzle 1.
using TOptima = std::array<std::int32_t, 10>;

// Solves every built-in puzzle; takes a fraction of a second.
TOptima ComputeOptima();

// Latin-1 bytes to UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// A time stamp "yyyymmddhhnnss" read as local date and time; nothing when it
// is not 14 digits or not a real date and time.
std::optional<std::chrono::local_seconds> ParseStamp(std::string_view stamp);

// The current local time of this machine.
std::chrono::local_seconds LocalNow();

class TRecordRules {
public:
    static constexpr std::size_t MaxNameLength = 30;
    // The stamp is the player's local time when the win dialog opened. Local
    // times lie up to a day apart across the time zones, and a player may
    // leave the dialog open, or send again after a failure, for some days;
    // a stamp outside this window was not made by a game just won.
    static constexpr std::chrono::hours MaxStampAhead{24};
    static constexpr std::chrono::hours MaxStampBehind{8 * 24};

    explicit TRecordRules(const TOptima& fewestMoves) : optima(fewestMoves) {}

    std::int32_t Optimum(std::int32_t level) const { return optima.at(static_cast<std::size_t>(level - 1)); }

    // Decodes the form body "n=..&l=..&s=..&t=..&m=..&v=.." (the name
    // form-encoded Latin-1) and applies every rule, with `now` as the
    // receiver's local time.
    TCheckResult Check(std::string_view body, std::chrono::local_seconds now) const;

private:
    TOptima optima;
};
