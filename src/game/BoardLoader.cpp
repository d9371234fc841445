/*
 * Turns a puzzle's lines into the window's board record. The frame is set first from the context's
 * shift. ReadPuzzle then fills the layout and the map, and AddBlocks makes a block per piece, with
 * its colour and picture, and records the exit and grade. Blocks are added even when reading stops
 * on a conversion error, and the error then goes on to the caller.
 */
#include "game/BoardLoader.h"

#include "platform/Resources.h"

namespace {

void AddBlocks(const TPuzzleLayout& layout, const TDragContext& context, TBoard& board)
{
    // Pictures are numbered per size, in line order: index [wide - 1][high - 1].
    std::int32_t picturesUsed[2][2] = {{0, 0}, {0, 0}};
    for (const TPiece& piece : layout.Pieces) {
        auto block = std::make_unique<TBlock>(context, piece.Letter(), piece.CellsWide, piece.CellsHigh, piece.Col,
                                              piece.Row);
        block->SetColor(BlockColor(piece.Letter()));
        const std::int32_t wide = piece.CellsWide;
        const std::int32_t high = piece.CellsHigh;
        // Only the 1x1, 1x2, 2x1 and 2x2 sizes get pictures. With two 1x2 pieces and one 2x2, they
        // get "pic12_1", "pic12_2" and "pic22_1", in line order.
        if (wide >= 1 && wide <= 2 && high >= 1 && high <= 2) {
            const std::int32_t k = ++picturesUsed[wide - 1][high - 1];
            block->PictureName = PictureName(wide, high, k);
            TResources::LoadBitmap(block->PictureName, block->Picture);
        }
        board.Blocks.push_back(std::move(block));
    }
    board.SetExit(layout.ExitSide, layout.ExitFirst, layout.ExitLast);
    board.SetGrade(layout.Grade);
}

} // namespace

void LoadPuzzle(const std::vector<std::string>& lines, const TDragContext& context, TBoard& board, TMap& map)
{
    // The frame spans CellSize pixels per column and row, starting at the shift.
    board.SetFrame(context.shiftX, context.shiftY, context.shiftX + CellSize * BoardColumns,
                   context.shiftY + CellSize * BoardRows);
    TPuzzleLayout layout;
    try {
        ReadPuzzle(lines, layout, map);
    } catch (const EConvertError&) {
        // The blocks read so far are put into the record before rethrowing, so the caller can see
        // the partial layout.
        AddBlocks(layout, context, board);
        throw;
    }
    AddBlocks(layout, context, board);
}
