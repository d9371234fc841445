// The program itself, with sound on, under Xvfb and against the real sound
// server, played with real X pointer and key events at the pace of a quick
// player: presses 30 to 200 ms after the previous release, so that most of
// them come while a sound plays. After every step the program's own state
// record, the screen and a reference window in this process (the same moves
// sent as Qt events, no sound) must agree, no two blocks may share a cell
// and the wall must be whole.

#include "GameTestSupport.h"
#include "ScopedService.h"
#include "game/StateLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

void Sleep(std::int32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One line of the program's state record.
struct TState {
    std::map<QString, QString> fields;

    QString Get(const QString& key) const
    {
        const auto it = fields.find(key);
        return it == fields.end() ? QString() : it->second;
    }
    long Number(const QString& key) const { return Get(key).toLong(); }
    QPoint Point(const QString& key) const
    {
        const QStringList parts = Get(key).split(',');
        return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
    }

    static TState Parse(const QString& line)
    {
        TState state;
        for (const QString& field : line.split(' ', Qt::SkipEmptyParts)) {
            const qsizetype equals = field.indexOf('=');
            if (equals > 0) {
                state.fields[field.left(equals)] = field.mid(equals + 1);
            }
        }
        return state;
    }
};

// A private X server on the first free display from 140 on.
class TXServer {
public:
    TXServer()
    {
        for (int number = 140; number < 200 && display == nullptr; ++number) {
            if (QFile::exists(QString("/tmp/.X%1-lock").arg(number))) {
                continue;
            }
            name = QString(":%1").arg(number);
            server.start("Xvfb", {name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            if (!server.waitForStarted(5000)) {
                return;
            }
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 5000 && server.state() == QProcess::Running && display == nullptr) {
                Sleep(50);
                display = XOpenDisplay(name.toLocal8Bit().constData());
            }
            if (display == nullptr) {
                server.kill();
                server.waitForFinished(2000);
            }
        }
    }
    ~TXServer()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        server.terminate();
        if (!server.waitForFinished(3000)) {
            server.kill();
            server.waitForFinished(2000);
        }
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    Display* display = nullptr;
    QString name;

private:
    QProcess server;
};

bool SoundServerAnswers()
{
    QProcess pactl;
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

QByteArray OptionsColoursSoundOn()
{
    return QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
}

// The program under test with its state record.
class TProgram {
public:
    TProgram(const QString& display, const QString& folder, const QString& runtimeDir = QString())
        : logPath(folder + "/state.log")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("MORVASK_STATE_LOG", logPath);
        if (!runtimeDir.isEmpty()) {
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(MORVASK_PROGRAM, {});
        process.waitForStarted(5000);
    }
    ~TProgram()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    TState Last()
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray content = file.readAll();
        QList<QByteArray> lines = content.split('\n');
        // A line the program is still writing is not a state yet.
        if (!content.endsWith('\n') && !lines.isEmpty()) {
            lines.removeLast();
        }
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->isEmpty()) {
                return TState::Parse(QString::fromUtf8(*it));
            }
        }
        return {};
    }

    // The last state once it satisfies done; an empty state after timeoutMs.
    template <typename TDone>
    TState WaitFor(TDone done, std::int32_t timeoutMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            TState state = Last();
            if (!state.fields.empty() && done(state)) {
                return state;
            }
            if (process.state() != QProcess::Running) {
                break;
            }
            Sleep(2);
        }
        return {};
    }

    QProcess process;

private:
    QString logPath;
};

} // namespace

class X11Play : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SoundServerAnswers()) {
            GTEST_SKIP() << "no sound server answers here; scripts/test starts one with a null sink";
        }
        x = std::make_unique<TXServer>();
        ASSERT_NE(x->display, nullptr) << "no Xvfb could be started";
        QFile options(workingDir.File("mv10.cfg"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write(OptionsColoursSoundOn());
        options.close();

        useReferenceSound.emplace(referenceSound);
        useNoRegistry.emplace(noRegistry);
        reference = std::make_unique<TTestForm>();
        reference->show();
        QApplication::processEvents();
        mouse = std::make_unique<TMouse>(reference->PaintBox1);
    }

    void TearDown() override
    {
        if (mouse) {
            mouse->ReleaseAll();
        }
        program.reset();
        mouse.reset();
        reference.reset();
        useNoRegistry.reset();
        useReferenceSound.reset();
        x.reset();
    }

    void StartProgram(const QString& runtimeDir = QString())
    {
        program = std::make_unique<TProgram>(x->name, workingDir.Path(), runtimeDir);
    }

    // X input, flushed at once.
    void PointerTo(QPoint at)
    {
        XTestFakeMotionEvent(x->display, -1, at.x(), at.y(), CurrentTime);
        XFlush(x->display);
    }
    void Button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(x->display, button, down ? True : False, CurrentTime);
        XFlush(x->display);
    }
    void Key(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(x->display, key);
        XTestFakeKeyEvent(x->display, code, True, CurrentTime);
        XTestFakeKeyEvent(x->display, code, False, CurrentTime);
        XFlush(x->display);
        ++keys;
    }

    // Holds the next press back until gap ms after the last release, and
    // keeps the gaps that were met.
    void WaitForGap()
    {
        const std::int32_t gap = std::uniform_int_distribution<std::int32_t>(30, 200)(random);
        const auto due = lastRelease + std::chrono::milliseconds(gap);
        const auto now = TClock::now();
        if (now < due) {
            std::this_thread::sleep_until(due);
        }
        gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - lastRelease).count());
    }

    void Click(QPoint at)
    {
        PointerTo(at);
        WaitForGap();
        Button(1, true);
        Sleep(15);
        Button(1, false);
        lastRelease = TClock::now();
        ++presses;
        ++releases;
    }

    // A drag along one axis from (bx, by) on the board by (dx, dy), in four
    // steps, to the program and to the reference.
    void Drag(std::int32_t bx, std::int32_t by, std::int32_t dx, std::int32_t dy)
    {
        const QPoint origin = program->Last().Point("board");
        PointerTo(origin + QPoint(bx, by));
        WaitForGap();
        Button(1, true);
        mouse->Press(bx, by);
        for (std::int32_t step = 1; step <= 4; ++step) {
            Sleep(8);
            PointerTo(origin + QPoint(bx + dx * step / 4, by + dy * step / 4));
            mouse->Move(bx + dx * step / 4, by + dy * step / 4);
        }
        Sleep(8);
        Button(1, false);
        lastRelease = TClock::now();
        mouse->Release(bx + dx, by + dy);
        ++presses;
        ++releases;
    }

    void Slide(const TSolveMove& move)
    {
        const TBlock* block = FindBlock(*reference, move.Letter);
        ASSERT_NE(block, nullptr);
        const std::int32_t cells = move.Distance * CellSize;
        const std::int32_t dx = move.Direction == 'L' ? -cells : move.Direction == 'R' ? cells : 0;
        const std::int32_t dy = move.Direction == 'U' ? -cells : move.Direction == 'D' ? cells : 0;
        Drag((block->Left + block->Right) / 2, (block->Top + block->Bottom) / 2, dx, dy);
    }

    // The program's state once it has handled every input sent so far.
    TState Handled()
    {
        return program->WaitFor([this](const TState& s) {
            return s.Number("presses") == presses && s.Number("releases") == releases && s.Number("keys") == keys &&
                   s.Number("wheels") == wheels;
        });
    }

    // Program, screen and reference agree, no two blocks share a cell and
    // the wall is whole.
    // settleMs: how long the screen may take to catch up, where a window
    // in front of the board has just closed.
    ::testing::AssertionResult Agrees(const TState& s, std::int32_t settleMs = 0)
    {
        if (s.fields.empty()) {
            return ::testing::AssertionFailure() << "the program did not report the input handled (or has exited)";
        }
        TForm1& ref = *reference;
        const TState expected = TState::Parse(DescribeState(ref));
        for (const char* key : {"level", "moves", "solved", "panel", "blocks", "map"}) {
            if (s.Get(key) != expected.Get(key)) {
                return ::testing::AssertionFailure() << key << " is " << s.Get(key).toStdString() << ", expected "
                                                     << expected.Get(key).toStdString();
            }
        }
        if (s.Get("panel") != QString("Moves:%1").arg(s.Number("moves"))) {
            return ::testing::AssertionFailure() << "the counter shows " << s.Get("panel").toStdString();
        }
        // From the program's own record alone: each block's cells carry its
        // letter, no other cell carries a letter, and every wall cell is there.
        const QStringList rows = s.Get("map").split('/', Qt::SkipEmptyParts);
        if (rows.size() != TMap::Rows) {
            return ::testing::AssertionFailure() << "map of " << rows.size() << " rows";
        }
        std::int32_t blockCells = 0;
        for (const QString& entry : s.Get("blocks").split(';', Qt::SkipEmptyParts)) {
            const char letter = entry.at(0).toLatin1();
            const QStringList numbers = entry.mid(2).split(',');
            const TBlock* block = FindBlock(ref, letter);
            if (block == nullptr || numbers.size() != 4) {
                return ::testing::AssertionFailure() << "block record " << entry.toStdString();
            }
            const std::int32_t col = numbers[0].toInt();
            const std::int32_t row = numbers[1].toInt();
            for (std::int32_t c = col; c < col + block->CellsWide; ++c) {
                for (std::int32_t r = row; r < row + block->CellsHigh; ++r) {
                    if (r < 0 || r >= TMap::Rows || c < 0 || c >= TMap::Columns || rows[r].at(c) != letter) {
                        return ::testing::AssertionFailure() << letter << " is not on the map at " << c << "," << r;
                    }
                }
            }
            blockCells += block->CellsWide * block->CellsHigh;
        }
        std::int32_t letterCells = 0;
        for (std::int32_t r = 0; r < TMap::Rows; ++r) {
            for (std::int32_t c = 0; c < TMap::Columns; ++c) {
                const QChar cell = rows[r].at(c);
                letterCells += cell >= 'A' && cell <= 'J' ? 1 : 0;
                if (startMap[r].at(c) == 'X' && cell != 'X') {
                    return ::testing::AssertionFailure() << "the wall has a hole at " << c << "," << r;
                }
            }
        }
        if (letterCells != blockCells) {
            return ::testing::AssertionFailure() << letterCells << " letter cells for " << blockCells << " block cells";
        }
        if (s.Number("dialog") == 1) {
            return ::testing::AssertionSuccess(); // the board is behind the dialog
        }
        QElapsedTimer clock;
        clock.start();
        auto screen = ScreenAgrees(s.Point("board"));
        while (!screen && clock.elapsed() < settleMs) {
            Sleep(20);
            screen = ScreenAgrees(s.Point("board"));
        }
        return screen;
    }

    // The board on the screen is, pixel for pixel, the reference's drawing.
    ::testing::AssertionResult ScreenAgrees(QPoint origin)
    {
        const QImage& want = reference->backImage->Image();
        XImage* shot = XGetImage(x->display, DefaultRootWindow(x->display), origin.x(), origin.y(),
                                 static_cast<unsigned>(want.width()), static_cast<unsigned>(want.height()), AllPlanes,
                                 ZPixmap);
        if (shot == nullptr) {
            return ::testing::AssertionFailure() << "no screenshot";
        }
        std::int64_t wrong = 0;
        QPoint first;
        for (std::int32_t yy = 0; yy < want.height(); ++yy) {
            for (std::int32_t xx = 0; xx < want.width(); ++xx) {
                if ((XGetPixel(shot, xx, yy) & 0xffffffu) != (want.pixel(xx, yy) & 0xffffffu)) {
                    if (wrong++ == 0) {
                        first = QPoint(xx, yy);
                    }
                }
            }
        }
        XDestroyImage(shot);
        if (wrong > 0) {
            return ::testing::AssertionFailure() << wrong << " board pixels differ on the screen, the first at "
                                                 << first.x() << "," << first.y();
        }
        return ::testing::AssertionSuccess();
    }

    void NoteStartMap()
    {
        startMap = TState::Parse(DescribeState(*reference)).Get("map").split('/', Qt::SkipEmptyParts);
    }

    std::unique_ptr<TXServer> x;
    std::unique_ptr<TProgram> program;
    TTempWorkingDir workingDir;
    TRecordingSound referenceSound;
    std::optional<TScopedService<SetSound>> useReferenceSound;
    TNoRegistry noRegistry;
    std::optional<TScopedService<SetRegistry>> useNoRegistry;
    std::unique_ptr<TTestForm> reference;
    std::unique_ptr<TMouse> mouse;
    std::mt19937 random{20240611};
    long presses = 0;
    long releases = 0;
    long keys = 0;
    long wheels = 0;
    TClock::time_point lastRelease = TClock::now();
    std::vector<std::int64_t> gaps;
    QStringList startMap;
};

TEST_F(X11Play, EveryPuzzleAndRandomDragsStayInStepWithSoundOn)
{
    StartProgram();
    const TState first = program->WaitFor([](const TState& s) { return s.Get("sound") == "ready"; }, 10000);
    ASSERT_FALSE(first.fields.empty()) << "the program found no sound output: " << program->Last().Get("sound").toStdString();
    reference->options.blockStyle = 1;
    reference->UpdateImage();

    const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    std::int64_t solutionMoves = 0;
    for (std::int32_t level = 1; level <= TPuzzles::Count; ++level) {
        SCOPED_TRACE(QString("puzzle %1").arg(level).toStdString());
        if (level > 1) {
            // A click on the list opens it and gives it the focus; Escape
            // closes it again and the arrow key moves on to the next puzzle.
            Click(program->Last().Point("list"));
            ASSERT_FALSE(Handled().fields.empty());
            Key(XK_Escape);
            ASSERT_FALSE(Handled().fields.empty());
            Key(XK_Down);
            reference->ComboBox1->setCurrentIndex(level - 1);
            emit reference->ComboBox1->activated(level - 1);
        }
        NoteStartMap();
        ASSERT_TRUE(Agrees(Handled()));

        // Random drags: on blocks, empty cells and the wall, along one axis,
        // some short of half a cell and some past the block's range.
        std::uniform_int_distribution<std::int32_t> spot(0, 9);
        std::uniform_int_distribution<std::int32_t> reach(-110, 110);
        for (int n = 0; n < 12; ++n) {
            std::int32_t bx = 0;
            std::int32_t by = 0;
            if (spot(random) < 8) {
                const auto& blocks = reference->board->Blocks;
                const TBlock& block = *blocks[static_cast<std::size_t>(spot(random)) % blocks.size()];
                bx = (block.Left + block.Right) / 2;
                by = (block.Top + block.Bottom) / 2;
            } else {
                bx = reference->shiftX() - 20 + 40 * (spot(random) % 6);
                by = reference->shiftY() - 20 + 40 * (spot(random) % 7);
            }
            const bool across = spot(random) % 2 == 0;
            const std::int32_t distance = reach(random);
            Drag(bx, by, across ? distance : 0, across ? 0 : distance);
            ASSERT_TRUE(Agrees(Handled())) << "after random drag " << n;
        }

        Click(program->Last().Point("reset"));
        reference->btResetClick();
        ASSERT_TRUE(Agrees(Handled())) << "after Reset";

        const auto moves = SolvePuzzle(*reference->puzzles, level);
        ASSERT_FALSE(moves.empty());
        for (std::size_t i = 0; i < moves.size(); ++i) {
            Slide(moves[i]);
            ASSERT_TRUE(Agrees(Handled())) << "after move " << i + 1 << " of " << moves.size();
        }
        solutionMoves += static_cast<std::int64_t>(moves.size());
        const auto count = static_cast<std::int32_t>(moves.size());

        // The dialog is up; a click on Reset meanwhile, as quick as the
        // player can, must not turn it into the dialog of a new game.
        TState won = program->WaitFor([](const TState& s) { return s.Number("dialog") == 1; });
        ASSERT_FALSE(won.fields.empty()) << "no win dialog";
        PointerTo(won.Point("reset"));
        WaitForGap();
        Button(1, true);
        Sleep(15);
        Button(1, false);
        lastRelease = TClock::now();
        // A key the dialog ignores, pressed after the click: once its line is
        // written, the click before it has been handled too.
        Key(XK_Shift_L);
        won = program->WaitFor([this](const TState& s) { return s.Number("keys") == keys; });
        ASSERT_FALSE(won.fields.empty()) << "the key after the click was not handled";
        const QString told = QString("in_%1_steps").arg(count);
        EXPECT_TRUE(won.Get("dialogtext").contains(told)) << won.Get("dialogtext").toStdString();
        EXPECT_EQ(won.Number("moves"), count);
        EXPECT_EQ(won.Number("solved"), 1);

        Key(XK_Escape);
        const TState closed = program->WaitFor([this](const TState& s) {
            return s.Number("keys") == keys && s.Number("dialog") == 0;
        });
        ASSERT_FALSE(closed.fields.empty()) << "the win dialog did not close";
        // The click went to the dialog's owner while the dialog was up and
        // is gone; the record counts it only if it reached the window.
        presses = closed.Number("presses");
        releases = closed.Number("releases");
        ASSERT_TRUE(Agrees(closed, 2000)) << "after the win";

        // A wheel turn over the list, which does not have the focus.
        PointerTo(closed.Point("list"));
        Button(5, true);
        Button(5, false);
        ++wheels;
        ASSERT_TRUE(Agrees(Handled())) << "after a wheel turn over the list";
    }

    const TState last = program->Last();
    std::sort(gaps.begin(), gaps.end());
    const std::int64_t median = gaps[gaps.size() / 2];
    const auto inRange = std::count_if(gaps.begin(), gaps.end(), [](std::int64_t g) { return g >= 30 && g <= 200; });
    std::cout << "played " << solutionMoves << " solution moves and " << 12 * TPuzzles::Count << " random drags in "
              << clock.elapsed() << " ms; press after release: median " << median << " ms, " << inRange << " of "
              << gaps.size() << " within 30-200 ms; " << last.Number("clips") << " sounds played\n";
    EXPECT_LE(median, 200);
    EXPECT_GE(inRange * 10, static_cast<std::int64_t>(gaps.size()) * 9) << "the pace was slower than a quick player";
    EXPECT_GT(last.Number("clips"), TPuzzles::Count) << "the sounds did not play";
}

// The board keeps the keyboard: from the start, after a puzzle is chosen in
// the list, after a click on the board. The list has
// the keys and the wheel only while the player has put the focus there, and
// Escape gives them back.
// A window manager on the test's display, as a desktop has one: it is what
// makes a mapped window the active one and hands it the keyboard.
class TWindowManager {
public:
    explicit TWindowManager(const TXServer& server)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", server.name);
        manager.setProcessEnvironment(env);
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start("openbox", {"--sm-disable"});
        const Atom check = XInternAtom(server.display, "_NET_SUPPORTING_WM_CHECK", False);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && manager.state() != QProcess::NotRunning && !running) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(server.display, DefaultRootWindow(server.display), check, 0, 1, False, AnyPropertyType,
                               &type, &format, &items, &after, &data);
            running = items > 0;
            if (data != nullptr) {
                XFree(data);
            }
            Sleep(20);
        }
    }
    ~TWindowManager()
    {
        manager.terminate();
        if (!manager.waitForFinished(3000)) {
            manager.kill();
            manager.waitForFinished(3000);
        }
    }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool running = false;

private:
    QProcess manager;
};

TEST_F(X11Play, TheBoardKeepsTheKeyboardFocus)
{
    const TWindowManager manager(*x);
    ASSERT_TRUE(manager.running) << "openbox did not start";
    StartProgram();
    const TState start = program->WaitFor([](const TState& s) { return s.Get("focus") == "board"; }, 10000);
    ASSERT_FALSE(start.fields.empty()) << "focus at start: " << program->Last().Get("focus").toStdString();
    // A key the game ignores, so that the state is written once all before it is handled.
    const auto settled = [this] {
        Key(XK_Shift_L);
        return Handled();
    };

    // A click opens the list and gives it the focus; Escape closes it, and
    // Down there chooses the next puzzle.
    Click(start.Point("list"));
    ASSERT_FALSE(Handled().fields.empty());
    Key(XK_Escape);
    ASSERT_EQ(settled().Get("focus"), "list");
    Key(XK_Down);
    TState s = settled();
    ASSERT_FALSE(s.fields.empty());
    EXPECT_EQ(s.Number("level"), 2);
    EXPECT_EQ(s.Get("focus"), "board") << "after a puzzle was chosen in the list";

    // Down now moves the board's cursor, and a wheel turn over the list
    // changes nothing: the game in progress stays.
    Key(XK_Down);
    s = settled();
    EXPECT_EQ(s.Number("level"), 2) << "after Down on the board";
    PointerTo(s.Point("list"));
    Button(5, true);
    Button(5, false);
    ++wheels;
    s = settled();
    EXPECT_EQ(s.Number("level"), 2);
    EXPECT_EQ(s.Get("focus"), "board");

    // Tab puts the focus on the list; Escape gives it back.
    Key(XK_Tab);
    s = settled();
    EXPECT_EQ(s.Get("focus"), "list");
    Key(XK_Escape);
    s = settled();
    EXPECT_EQ(s.Get("focus"), "board") << "after Escape in the list";
    EXPECT_EQ(s.Number("level"), 2);

    // A click on the board, on the background beside the wall.
    Key(XK_Tab);
    ASSERT_EQ(settled().Get("focus"), "list");
    Click(s.Point("board") + QPoint(4, 4));
    s = settled();
    EXPECT_EQ(s.Get("focus"), "board") << "after a click on the board";
}
