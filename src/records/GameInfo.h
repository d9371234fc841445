#pragma once
// What the win dialog asks of the main window about the game just won.

#include <cstdint>

class IGameInfo {
public:
    virtual ~IGameInfo() = default;
    virtual std::int32_t getGameLevel() const = 0;
    virtual std::int32_t getMovedSteps() const = 0;
};
