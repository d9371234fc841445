#pragma once
// The record of the puzzle being played: its blocks in line order, the exit,
// the board's and the landing area's pixel rectangles and the grade number.

#include "game/ScreenBlock.h"

#include <cstdint>
#include <memory>
#include <vector>

class TBoard {
public:
    TBoard() = default;
    TBoard(const TBoard&) = delete;
    TBoard& operator=(const TBoard&) = delete;

    void SetFrame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        Frame = {left, top, right, bottom};
    }
    void SetExit(char side, std::int32_t first, std::int32_t last)
    {
        exitSide = side;
        exitFirst = first;
        exitLast = last;
    }
    char ExitSide() const { return exitSide; }
    std::int32_t ExitFirst() const { return exitFirst; }
    std::int32_t ExitLast() const { return exitLast; }
    void SetLandingRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        LandingRect = {left, top, right, bottom};
    }
    void SetGrade(std::int32_t number) { grade = number; }
    std::int32_t Grade() const { return grade; }

    // The board owns its blocks; they go with it when a game is replaced.
    std::vector<std::unique_ptr<TBlock>> Blocks;
    TRect LandingRect;
    TRect Frame;

private:
    char exitSide = 0;
    std::int32_t exitFirst = 0;
    std::int32_t exitLast = 0;
    std::int32_t grade = 0;
};
