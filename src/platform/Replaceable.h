#pragma once
// A system service that tests can replace: the real one is in use until
// another is put in its place, and nullptr puts the real one back.

template <typename TInterface>
class TReplaceable {
public:
    explicit TReplaceable(TInterface& realService) : real(realService), current(&realService) {}

    TInterface& Get() const { return *current; }

    // Returns the service that was in use.
    TInterface* Set(TInterface* replacement)
    {
        TInterface* previous = current;
        current = replacement != nullptr ? replacement : &real;
        return previous;
    }

private:
    TInterface& real;
    TInterface* current;
};
