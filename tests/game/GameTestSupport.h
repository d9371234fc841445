#pragma once
// A main window with observable hooks, a sound service that records what
// would have been played, and a mouse that sends real events to PaintBox1.

#include "TestSupport.h"
#include "ScopedService.h"
#include "game/main.h"
#include "model/Solver.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <functional>
#include <string>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// What the window showed when a sound was asked for, and whether map, blocks
// and screen agreed at that moment (empty when they did).
struct TPlayed {
    QByteArray wav;
    QString moves;
    QString state;
    QImage screen;
    std::string disagreement;
};

inline ::testing::AssertionResult Consistent(TForm1& form);

// The game's clips as the resource table holds them: the move click, the
// restart chime and the five fanfares a win draws from.
inline QByteArray ResourceSound(const char* name)
{
    return TResources::Load(name).value_or(QByteArray());
}
inline QByteArray MoveClip() { return ResourceSound("WAV_00"); }
inline QByteArray ResetClip() { return ResourceSound("RESETWAV"); }
inline bool IsWinClip(const QByteArray& wav)
{
    for (const char* name : {"WAV_01", "WAV_02", "WAV_03", "WAV_04", "WAV_05"}) {
        const QByteArray clip = ResourceSound(name);
        if (!clip.isEmpty() && wav == clip) {
            return true;
        }
    }
    return false;
}

class TRecordingSound final : public ISound {
public:
    std::function<TPlayed(const QByteArray&)> snapshot;
    std::vector<TPlayed> played;
    std::vector<std::string>* log = nullptr;

    void Play(const QByteArray& wav) override
    {
        played.push_back(snapshot ? snapshot(wav) : TPlayed{wav, {}, {}, {}, {}});
        if (log != nullptr) {
            log->push_back("sound");
        }
    }
};

// No browser is registered: start-up asks the desktop nothing.
class TNoRegistry final : public IRegistry {
public:
    std::optional<QByteArray> QueryDefaultValue(const QString&) override { return std::nullopt; }
};

class TTestForm final : public TForm1 {
public:
    TTestForm() : TForm1(TDeferCreate{}) { FormCreate(); }

    std::vector<std::int32_t> winDialogs;
    std::vector<std::string>* log = nullptr;

    void popupWinMessage() override
    {
        winDialogs.push_back(getMovedSteps());
        if (log != nullptr) {
            log->push_back("dialog");
        }
    }
};

class TMouse {
public:
    explicit TMouse(QWidget* widget) : target(widget) {}

    void Press(std::int32_t x, std::int32_t y, Qt::MouseButton button = Qt::LeftButton)
    {
        held |= button;
        Send(QEvent::MouseButtonPress, x, y, button);
    }
    void Move(std::int32_t x, std::int32_t y) { Send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void Release(std::int32_t x, std::int32_t y, Qt::MouseButton button = Qt::LeftButton)
    {
        held &= ~Qt::MouseButtons(button);
        Send(QEvent::MouseButtonRelease, x, y, button);
    }
    // The button goes up without the board hearing of it.
    void Lose(Qt::MouseButton button) { held &= ~Qt::MouseButtons(button); }
    void ReleaseAll()
    {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (held.testFlag(button)) {
                Release(lastX, lastY, button);
            }
        }
    }

private:
    void Send(QEvent::Type type, std::int32_t x, std::int32_t y, Qt::MouseButton button)
    {
        lastX = x;
        lastY = y;
        const QPointF local(x, y);
        QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    QWidget* target;
    Qt::MouseButtons held;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
};

inline TBlock* FindBlock(TForm1& form, char letter)
{
    for (const auto& block : form.board->Blocks) {
        if (block->Letter() == letter) {
            return block.get();
        }
    }
    return nullptr;
}

inline TBlock* SquareBlock(TForm1& form)
{
    for (const auto& block : form.board->Blocks) {
        if (block->CellsWide == 2 && block->CellsHigh == 2) {
            return block.get();
        }
    }
    return nullptr;
}

// A fresh window on puzzle 1 in a fresh working directory, drawn in colours
// (every block visible without pictures), with the sound recorded.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TTestForm>();
        form->options.blockStyle = 1;
        form->UpdateImage();
        form->show();
        // Lets the window take its outer size once the frame is known.
        QApplication::processEvents();
        mouse = std::make_unique<TMouse>(form->PaintBox1);
        sound.snapshot = [this](const QByteArray& wav) {
            const auto agreed = Consistent(*form);
            return TPlayed{wav, form->StatusBar1->PanelText(1), form->StatusBar1->PanelText(2),
                           form->PaintBox1->Surface().copy(), agreed ? std::string() : agreed.message()};
        };
    }

    void TearDown() override
    {
        if (mouse) {
            mouse->ReleaseAll();
        }
        mouse.reset();
        form.reset();
    }

    void SelectPuzzle(std::int32_t number)
    {
        form->ComboBox1->setCurrentIndex(number - 1);
        emit form->ComboBox1->activated(number - 1);
    }

    // Drags the block by (dx, dy) from its centre in a few steps, the first
    // of which fixes the axis, and releases it there.
    void Drag(char letter, std::int32_t dx, std::int32_t dy)
    {
        TBlock* block = FindBlock(*form, letter);
        ASSERT_NE(block, nullptr) << letter;
        const std::int32_t x = (block->Left + block->Right) / 2;
        const std::int32_t y = (block->Top + block->Bottom) / 2;
        mouse->Press(x, y);
        for (std::int32_t step = 1; step <= 4; ++step) {
            mouse->Move(x + dx * step / 4, y + dy * step / 4);
        }
        mouse->Release(x + dx, y + dy);
    }

    void Slide(const TMove& move)
    {
        const std::int32_t cells = move.Distance * CellSize;
        switch (move.Direction) {
        case 'L': Drag(move.Letter, -cells, 0); break;
        case 'R': Drag(move.Letter, cells, 0); break;
        case 'U': Drag(move.Letter, 0, -cells); break;
        case 'D': Drag(move.Letter, 0, cells); break;
        default: FAIL() << move.Direction;
        }
    }

    TTempWorkingDir workingDir;
    TRecordingSound sound;
    TScopedService<SetSound> useSound{sound};
    TNoRegistry noRegistry;
    TScopedService<SetRegistry> useRegistry{noRegistry};
    std::unique_ptr<TTestForm> form;
    std::unique_ptr<TMouse> mouse;
};

// Map, block list, pixel rectangles, the back buffer and the screen agree,
// and no two blocks share a cell. Blocks must be drawn in colours.
inline ::testing::AssertionResult Consistent(TForm1& form)
{
    std::int32_t letterCells = 0;
    for (std::int32_t c = 0; c < TMap::Columns; ++c) {
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            const char cell = form.map().Cell(c, r);
            letterCells += cell >= 'A' && cell <= 'J' ? 1 : 0;
        }
    }
    std::int32_t blockCells = 0;
    for (const auto& block : form.board->Blocks) {
        const TBlock& b = *block;
        blockCells += b.CellsWide * b.CellsHigh;
        for (std::int32_t c = b.Col; c < b.Col + b.CellsWide; ++c) {
            for (std::int32_t r = b.Row; r < b.Row + b.CellsHigh; ++r) {
                if (form.map().Cell(c, r) != b.Letter()) {
                    return ::testing::AssertionFailure() << b.Letter() << " not on the map at " << c << "," << r;
                }
            }
        }
        const std::int32_t left = form.shiftX() + CellSize * (b.Col - 4);
        const std::int32_t top = form.shiftY() + CellSize * (b.Row - 4);
        if (b.Left != left || b.Top != top || b.Right != left + CellSize * b.CellsWide ||
            b.Bottom != top + CellSize * b.CellsHigh) {
            return ::testing::AssertionFailure() << b.Letter() << " is off its cell: " << b.Left << "," << b.Top;
        }
    }
    if (letterCells != blockCells) {
        return ::testing::AssertionFailure() << letterCells << " letter cells on the map for " << blockCells
                                             << " block cells";
    }
    // Each block colour appears exactly on its block, seams left out.
    const QImage& image = form.backImage->Image();
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            for (const auto& block : form.board->Blocks) {
                const bool inside = x >= block->Left && x <= block->Right - 2 && y >= block->Top && y <= block->Bottom - 2;
                if (inside != (pixel == block->Color)) {
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " wrong for block "
                                                         << block->Letter();
                }
            }
        }
    }
    if (form.PaintBox1->Surface() != image) {
        return ::testing::AssertionFailure() << "the screen differs from the back buffer";
    }
    return ::testing::AssertionSuccess();
}
