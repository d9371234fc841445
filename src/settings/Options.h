#pragma once
// The player's two options, held by the main window and stored in "mv10.cfg".

#include <cstdint>

struct TOptions {
    // 1 draws blocks as plain colours; any other value draws pictures.
    std::int32_t blockStyle = 0;
    // Non-zero plays no sound.
    std::int32_t soundOff = 0;
};
