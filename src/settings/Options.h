#pragma once
// The player's options, held by the main window. The first two are stored in
// "mv10.cfg"; the rest are the game's own and kept beside it (OptionsFile.h).

#include <cstdint>

struct TOptions {
    // 1 draws blocks as plain colours; any other value draws pictures.
    std::int32_t blockStyle = 0;
    // Non-zero plays no sound.
    std::int32_t soundOff = 0;
    // Draws each block's letter and a contrasting outline, so that blocks can
    // be told apart without telling their colours apart.
    bool legibleBlocks = false;
};
