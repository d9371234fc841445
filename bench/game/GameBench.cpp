// Cost of one pointer move of a drag (redraw of the block, copy of the whole
// buffer to the screen, repaint) and of one full redraw of the board.

#include "game/BoardLoader.h"
#include "game/main.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void Send(QWidget* target, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_DragPointerMove(benchmark::State& state)
{
    TForm1 form;
    form.options.blockStyle = static_cast<std::int32_t>(state.range(0));
    form.UpdateImage();
    form.show();
    QApplication::processEvents();
    // Block J of puzzle 1 slides one cell left or right.
    Send(form.PaintBox1, QEvent::MouseButtonPress, 216, 309, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const int x = 216 - 40 + (step++ % 81);
        Send(form.PaintBox1, QEvent::MouseMove, x, 309, Qt::NoButton, Qt::LeftButton);
    }
    Send(form.PaintBox1, QEvent::MouseButtonRelease, 216, 309, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_DragPointerMove)->Arg(1)->Arg(0)->ArgName("colours")->Unit(benchmark::kMicrosecond);

void BM_UpdateImage(benchmark::State& state)
{
    TForm1 form;
    form.options.blockStyle = 1;
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.UpdateImage();
    }
}
BENCHMARK(BM_UpdateImage)->Unit(benchmark::kMicrosecond);

// A game start's load into a fresh board record, pictures included.
void BM_LoadPuzzle(benchmark::State& state)
{
    const TPuzzles puzzles;
    TDragContext context;
    context.shiftX = 136;
    context.shiftY = 129;
    TMap map;
    const auto number = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        TBoard board;
        map.Clear();
        LoadPuzzle(puzzles.Puzzle(number), context, board, map);
        benchmark::DoNotOptimize(board.Blocks.data());
    }
}
BENCHMARK(BM_LoadPuzzle)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
