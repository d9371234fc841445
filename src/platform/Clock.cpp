#include "platform/Clock.h"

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
        return std::uniform_int_distribution<std::int32_t>(low, high)(engine);
    }

private:
    std::mt19937_64 engine;
};

TSystemClock systemClock;
TMersenneRandom mersenneRandom;
IClock* currentClock = &systemClock;
IRandom* currentRandom = &mersenneRandom;

} // namespace

IClock& Clock()
{
    return *currentClock;
}

IClock* SetClock(IClock* clock)
{
    IClock* previous = currentClock;
    currentClock = clock != nullptr ? clock : &systemClock;
    return previous;
}

IRandom& Random()
{
    return *currentRandom;
}

IRandom* SetRandom(IRandom* random)
{
    IRandom* previous = currentRandom;
    currentRandom = random != nullptr ? random : &mersenneRandom;
    return previous;
}
