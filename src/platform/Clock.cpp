/*
 * Serves the local clock and a pseudo-random generator from replaceable slots that start on the
 * system clock and a std::mt19937_64; each setter passes its argument to the slot's Set and
 * returns what that gives back.
 */
#include "platform/Clock.h"
#include "platform/Replaceable.h"

#include <random>

namespace {

class TSystemClock final : public IClock {
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
};

class TMersenneRandom final : public IRandom {
public:
    void Seed(std::uint64_t seed) override { engine.seed(seed); }
    std::int32_t Between(std::int32_t low, std::int32_t high) override
    {
        // low must not exceed high, as uniform_int_distribution requires; until Seed is called the
        // engine runs from its standard default seed.
        return std::uniform_int_distribution<std::int32_t>(low, high)(engine);
    }

private:
    std::mt19937_64 engine;
};

TSystemClock systemClock;
TMersenneRandom mersenneRandom;
TReplaceable<IClock> clockService(systemClock);
TReplaceable<IRandom> randomService(mersenneRandom);

} // namespace

IClock& Clock()
{
    return clockService.Get();
}

IClock* SetClock(IClock* clock)
{
    return clockService.Set(clock);
}

IRandom& Random()
{
    return randomService.Get();
}

IRandom* SetRandom(IRandom* random)
{
    return randomService.Set(random);
}
