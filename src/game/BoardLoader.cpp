#include "game/BoardLoader.h"

#include "platform/Resources.h"

namespace {

void AddBlocks(const TPuzzleLayout& layout, const TDragContext& context, TBoard& board)
{
    for (const TPiece& piece : layout.Pieces) {
        auto block = std::make_unique<TBlock>(context, piece.Letter(), piece.CellsWide, piece.CellsHigh, piece.Col,
                                              piece.Row);
        block->SetColor(BlockColor(piece.Letter()));
        block->PictureName = piece.PictureName;
        if (!piece.PictureName.empty()) {
            TResources::LoadBitmap(piece.PictureName, block->Picture);
        }
        board.Blocks.push_back(std::move(block));
    }
    board.SetExit(layout.ExitSide, layout.ExitFirst, layout.ExitLast);
    board.SetGrade(layout.Grade);
}

} // namespace

void LoadPuzzle(const std::vector<std::string>& lines, const TDragContext& context, TBoard& board, TMap& map)
{
    board.SetFrame(context.shiftX, context.shiftY, context.shiftX + 160, context.shiftY + 200);
    TPuzzleLayout layout;
    try {
        ReadPuzzle(lines, layout, map);
    } catch (const EConvertError&) {
        AddBlocks(layout, context, board);
        throw;
    }
    AddBlocks(layout, context, board);
}
