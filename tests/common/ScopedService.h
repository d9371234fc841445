#pragma once
// Puts a stand-in for one platform service in place for the life of the object
// and then the service that was there before, whatever the test did meanwhile:
//   TScopedService<SetClock> useClock(fixedClock);

#include <type_traits>

template <auto Set>
class TScopedService {
    using TPointer = decltype(Set(nullptr));
    using TInterface = std::remove_pointer_t<TPointer>;

public:
    explicit TScopedService(TInterface& replacement) : previous(Set(&replacement)) {}
    ~TScopedService() { Set(previous); }
    TScopedService(const TScopedService&) = delete;
    TScopedService& operator=(const TScopedService&) = delete;

private:
    TPointer previous;
};
