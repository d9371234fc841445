#pragma once
// The local clock and the pseudo-random generator, replaceable in tests.

#include <QDateTime>
#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime Now() = 0;
};

class IRandom {
public:
    virtual ~IRandom() = default;
    virtual void Seed(std::uint64_t seed) = 0;
    // A uniformly drawn whole number from low to high, both included.
    virtual std::int32_t Between(std::int32_t low, std::int32_t high) = 0;
};

IClock& Clock();
IClock* SetClock(IClock* clock);
IRandom& Random();
IRandom* SetRandom(IRandom* random);
