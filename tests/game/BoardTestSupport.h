#pragma once
// A catalogue puzzle loaded into the window's board record, blocks with
// pixels, colours and pictures, as a game start does it.

#include "../model/ModelSupport.h"
#include "game/BoardLoader.h"

// The board origin of the game window with its fixed board area.
inline TDragContext GameContext()
{
    TDragContext context;
    context.shiftX = 136;
    context.shiftY = 129;
    return context;
}

struct TLoadedBoard {
    explicit TLoadedBoard(std::int32_t number) : context(GameContext())
    {
        map.Clear();
        LoadPuzzle(catalogue.Puzzle(number), context, board, map);
    }
    TPuzzles catalogue;
    TDragContext context;
    TBoard board;
    TMap map;
};
