// The win dialog's submission against servers that misbehave on purpose. For
// each kind the submission must end within its bound, keep the memory it
// holds small, keep the window's event loop turning, and tell the player in
// plain text what ended it.

#include "records/WinMsg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <time.h>

#include "FakeHostLookup.h"
#include "HostileServer.h"
#include "platform/Messages.h"

namespace {

using namespace std::chrono_literals;
using TConnection = THostileServer::TConnection;

// The boxes the program would show, as the real service would build them.
class TShownBoxes final : public IMessages {
public:
    TShownBoxes() : previous(SetMessages(this)) {}
    ~TShownBoxes() override { SetMessages(previous); }
    TShownBoxes(const TShownBoxes&) = delete;
    TShownBoxes& operator=(const TShownBoxes&) = delete;

    void ShowMessage(QWidget* parent, const QString& text) override { Record(MakeMessageBox(parent, false, text)); }
    void ShowError(QWidget* parent, const QString& text) override { Record(MakeMessageBox(parent, true, text)); }

    QStringList texts;
    QList<Qt::TextFormat> formats;
    // When set, each box is also shown, and where it would lie and what of
    // the screen it may use are kept.
    bool place = false;
    QList<QRect> frames;
    QList<QRect> screens;

private:
    void Record(const std::unique_ptr<QMessageBox>& box)
    {
        texts.append(box->text());
        formats.append(box->textFormat());
        if (place) {
            box->show();
            // Qt makes a box as wide as a small screen, its frame aside.
            frames.append(box->geometry());
            screens.append(box->screen()->availableGeometry());
            box->hide();
        }
    }
    IMessages* previous;
};

struct TGame final : IGameInfo {
    std::int32_t getGameLevel() const override { return 3; }
    std::int32_t getMovedSteps() const override { return 57; }
};

// A field of /proc/self/status, in kB.
qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toLongLong();
        }
    }
    return -1;
}

// The peak resident size starts again from the present one.
bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Time this thread has spent running, in microseconds.
qint64 ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Turns of the event loop, as a window would see them: the largest gap
// between two ticks of a 10 ms timer, on the clock and in this thread's own
// running time. On a machine shared with other work the clock also counts
// the moments the thread was not given a processor; the running time counts
// only what the loop itself was busy with.
class TLoopWatch {
public:
    TLoopWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            largest = std::max(largest, sinceLast.restart());
            const qint64 cpu = ThreadCpuUs();
            largestCpuUs = std::max(largestCpuUs, cpu - lastCpuUs);
            lastCpuUs = cpu;
        });
        sinceLast.start();
        lastCpuUs = ThreadCpuUs();
        timer.start(10);
    }
    qint64 LargestGapMs() const { return largest; }
    qint64 LargestBusyGapMs() const { return largestCpuUs / 1000; }

private:
    QTimer timer;
    QElapsedTimer sinceLast;
    qint64 largest = 0;
    qint64 lastCpuUs = 0;
    qint64 largestCpuUs = 0;
};

struct TMeasured {
    qint64 elapsedMs = 0;
    qint64 peakGrowthKb = 0;
    qint64 largestGapMs = 0;
    qint64 largestBusyGapMs = 0;
};

const QString sentMessage = "Your record has been sent to the server.\r\n"
                            "You may wish to visit our web site to check out your ranking.";
const QString timedOut = "Cannot connect server. Connection timed out (Error #10060)";

// Short time limits, so that the table runs in seconds; the real ones are
// checked in HttpClientLimits below.
constexpr int testTimeoutMs = 400;
constexpr int testDeadlineMs = 1500;

class HostileServer : public ::testing::Test {
protected:
    std::unique_ptr<TWinMessage> Dialog(const THostileServer& server)
    {
        auto dialog = std::make_unique<TWinMessage>(nullptr, game);
        dialog->submitAddress = server.Address("/morvask/submit.php");
        dialog->HttpClient1.TimeoutMs = testTimeoutMs;
        dialog->HttpClient1.DeadlineMs = testDeadlineMs;
        dialog->Edit1->setText("Bob");
        return dialog;
    }

    // Presses "Confirm to submit" and measures until the press is handled.
    TMeasured Submit(TWinMessage& dialog)
    {
        EXPECT_TRUE(ResetPeakMemory());
        const qint64 before = StatusKb("VmRSS:");
        TLoopWatch loop;
        QElapsedTimer clock;
        clock.start();
        dialog.btConfirmClick();
        TMeasured measured;
        measured.elapsedMs = clock.elapsed();
        measured.largestGapMs = loop.LargestGapMs();
        measured.largestBusyGapMs = loop.LargestBusyGapMs();
        measured.peakGrowthKb = StatusKb("VmHWM:") - before;
        return measured;
    }

    TShownBoxes boxes;
    TFakeHostLookup lookup;
    TGame game;
};

QByteArray Repeated(const QByteArray& piece, qsizetype times)
{
    return piece.repeated(times);
}

} // namespace

TEST_F(HostileServer, EverySubmissionEndsInBoundsAndSaysWhy)
{
    const QByteArray okHeader = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const QByteArray markup = "503 <b>..</b><a href='http://example.invalid/'>Click</a>";
    struct TCase {
        const char* name;
        THostileServer::TBehaviour behaviour;
        QString message;
        qint64 atLeastMs;
        qint64 atMostMs;
    };
    const TCase cases[] = {
        {"header lines of 8 KB without end",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\n")) {
                 const QByteArray line = "X-Pad: " + QByteArray(8180, 'a') + "\r\n";
                 while (c.Send(line)) {
                 }
             }
         },
         "Cannot connect server. HTTP header longer than 65536 bytes", 0, 1000},
        {"short header lines without end",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\n")) {
                 while (c.Send("X: y\r\n")) {
                 }
             }
         },
         "Cannot connect server. HTTP header of more than 100 lines", 0, 1000},
        {"status line a byte at a time",
         [](TConnection& c, int) { c.Drip("HTTP/1.0 200 OK\r\n" + Repeated("X", 100), 1, 100ms); }, timedOut,
         testDeadlineMs, testDeadlineMs + 1000},
        {"header lines a byte at a time",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\n")) {
                 c.Drip(Repeated("X-Slow: 1\r\n", 1000), 1, 100ms);
             }
         },
         timedOut, testDeadlineMs, testDeadlineMs + 1000},
        {"body a byte at a time",
         [&](TConnection& c, int) {
             if (c.Send(okHeader)) {
                 c.Drip(Repeated("<p>", 1000), 1, 100ms);
             }
         },
         timedOut, testDeadlineMs, testDeadlineMs + 1000},
        {"body without end at a modest rate",
         [&](TConnection& c, int) {
             if (c.Send(okHeader)) {
                 const QByteArray piece(4096, 'b');
                 while (c.Wait(5ms) && c.Send(piece)) {
                 }
             }
         },
         timedOut, testDeadlineMs, testDeadlineMs + 1000},
        {"body without end as fast as it goes",
         [&](TConnection& c, int) {
             if (c.Send(okHeader)) {
                 const QByteArray piece(1 << 16, 'b');
                 while (c.Send(piece)) {
                 }
             }
         },
         timedOut, testDeadlineMs, testDeadlineMs + 1000},
        // The POST was relocated, and that is what the player is told.
        {"relocations that each trickle",
         [](TConnection& c, int) { c.Drip("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n", 1, 25ms); },
         "The server did not accept your record: 302 Found", testDeadlineMs, testDeadlineMs + 1000},
        {"silence after the request",
         [](TConnection& c, int) { c.Hold(); }, timedOut, testTimeoutMs, testTimeoutMs + 1000},
        {"markup and a link in the status line",
         [&](TConnection& c, int) { c.Send("HTTP/1.0 " + markup + "\r\n\r\n"); },
         "The server did not accept your record: " + QString::fromLatin1(markup), 0, 1000},
        {"a line longer than the receive buffer",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\nX-Long: " + QByteArray(9000, 'a'))) {
                 c.Hold();
             }
         },
         "Cannot connect server. HTTP line too long", 0, 1000},
        {"a Content-Length past 64 bits",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n")) {
                 c.Hold();
             }
         },
         "Cannot connect server. '99999999999999999999999' is not a valid integer value", 0, 1000},
        {"a status that is no number",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.0 200 OK\r\nX: 1\r\nHTTP/1.0 2x0 Odd\r\n\r\n")) {
                 c.Hold();
             }
         },
         "Cannot connect server. '2x0' is not a valid integer value", 0, 1000},
        {"the announced body in, the connection left open",
         [](TConnection& c, int) {
             if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK")) {
                 c.Hold();
             }
         },
         sentMessage, 0, testTimeoutMs / 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        boxes.formats.clear();
        THostileServer server(c.behaviour);
        auto dialog = Dialog(server);
        const TMeasured measured = Submit(*dialog);
        std::cout << "[ hostile  ] " << c.name << ": ended after " << measured.elapsedMs << " ms, peak memory +"
                  << measured.peakGrowthKb << " kB, largest event-loop gap " << measured.largestGapMs << " ms ("
                  << measured.largestBusyGapMs << " ms of it running)\n";

        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_EQ(boxes.formats, QList<Qt::TextFormat>{Qt::PlainText});
        EXPECT_GE(measured.elapsedMs, c.atLeastMs);
        EXPECT_LE(measured.elapsedMs, c.atMostMs);
        EXPECT_LT(measured.peakGrowthKb, 64 * 1024);
        EXPECT_LT(measured.largestBusyGapMs, 100);
        // Loose on the clock: other work on the machine can hold the thread
        // back for a while, but not for a frozen window's length.
        EXPECT_LT(measured.largestGapMs, 300);
        EXPECT_EQ(dialog->HttpClient1.State(), THttpState::Ready);
    }
}

namespace {

// Answers with a header that never ends, a byte every 50 ms.
void TrickleForever(TConnection& c, int)
{
    if (c.Send("HTTP/1.0 200 OK\r\n")) {
        c.Drip(QByteArray("X-Slow: 1\r\n").repeated(1000), 1, 50ms);
    }
}

} // namespace

// However the player leaves the dialog while a submission is under way, it
// stops there: the connection is closed, the press returns, and no box comes
// later over whatever the player does next.
TEST_F(HostileServer, LeavingTheDialogAbortsTheSubmission)
{
    struct TCase {
        const char* name;
        std::function<void(TWinMessage&)> leave;
    };
    const TCase cases[] = {
        {"Do not submit", [](TWinMessage& dialog) { dialog.btNotSubmit->click(); }},
        {"the close box", [](TWinMessage& dialog) { dialog.close(); }},
        {"Escape", [](TWinMessage& dialog) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&dialog, &escape);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        THostileServer server(TrickleForever);
        QElapsedTimer sinceLeaving;
        qint64 returnedAfterMs = -1;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TWinMessage*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->submitAddress = server.Address("/submit.php");
            dialog->HttpClient1.TimeoutMs = testTimeoutMs;
            dialog->HttpClient1.DeadlineMs = testDeadlineMs;
            dialog->Edit1->setText("Bob");
            QTimer::singleShot(300, dialog, [&, dialog] {
                sinceLeaving.start();
                c.leave(*dialog);
            });
            dialog->btConfirm->click();
            returnedAfterMs = sinceLeaving.elapsed();
        });
        popupWinMessage(nullptr, game);

        EXPECT_GE(returnedAfterMs, 0);
        EXPECT_LT(returnedAfterMs, 100);
        // Past both time limits: had the request gone on, its box would be here.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < testDeadlineMs + 500) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        EXPECT_EQ(server.accepted, 1);
        EXPECT_EQ(server.closedByClient, 1);
    }
}

// Quitting the program while a submission trickles along: the program ends at
// once, at the real time limits, without a box. Run in a process of its own,
// since quitting ends every event loop of the process.
TEST(HostileServerQuit, QuittingEndsTheProgramAtOnce)
{
    for (const char* how : {"quit", "exit"}) {
        SCOPED_TRACE(how);
        THostileServer server(TrickleForever);
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(MORVASK_QUIT_CHILD), {server.Address("/submit.php"), QString::fromLatin1(how)});
        ASSERT_TRUE(child.waitForStarted(5000));
        QByteArray output;
        QElapsedTimer sinceQuit;
        while (child.state() != QProcess::NotRunning && !output.contains("quitting\n")) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
            ASSERT_LT(output.size(), 100000);
        }
        sinceQuit.start();
        ASSERT_TRUE(child.waitForFinished(10000));
        const qint64 quitMs = sinceQuit.elapsed();
        output += child.readAllStandardOutput();
        const QRegularExpressionMatch ended =
            QRegularExpression(QStringLiteral("ended (\\d+) ms after quitting\n")).match(QString::fromLatin1(output));
        ASSERT_TRUE(ended.hasMatch()) << output.toStdString();
        const qint64 endedMs = ended.captured(1).toLongLong();
        std::cout << "[ hostile  ] quitting (" << how << ") while trickling: the event loop ended " << endedMs
                  << " ms later, the process " << quitMs << " ms after the word reached this test\n";
        EXPECT_LT(endedMs, 100);

        EXPECT_TRUE(output.contains("quitting\n")) << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_LT(quitMs, 2000);
        EXPECT_FALSE(output.contains("box:")) << output.toStdString();
        QElapsedTimer settle;
        settle.start();
        while (server.closedByClient == 0 && settle.elapsed() < 1000) {
            QThread::msleep(10);
        }
        EXPECT_EQ(server.closedByClient, 1);
    }
}

namespace {

const QString notAccepted = "The server did not accept your record: ";
const QString mayNotBeStored = "Your record may not have been stored: the server's answer ";

// The answer to the first request (the POST), then the answer to every request after it.
THostileServer::TBehaviour PostThen(const QByteArray& toPost, const QByteArray& toLater)
{
    return [toPost, toLater](TConnection& c, int index) { c.Send(index == 0 ? toPost : toLater); };
}

// Sends the start of an answer, gives the client time to read it, and breaks off.
THostileServer::TBehaviour BreakOff(const QByteArray& start, bool reset)
{
    return [start, reset](TConnection& c, int) {
        if (c.Send(start) && c.Wait(300ms) && reset) {
            c.ResetOnClose();
        }
    };
}

} // namespace

// A record counts as sent only when the POST itself is answered 2xx in full.
// What a relocation leads to afterwards says nothing about the record, and an
// answer that broke off may have lost the server's refusal.
TEST_F(HostileServer, OnlyAWholeSuccessfulAnswerToThePostCountsAsSent)
{
    struct TCase {
        const char* name;
        THostileServer::TBehaviour behaviour;
        QString message;
        int connections;
    };
    const TCase cases[] = {
        {"a 302 to a login page that answers 200",
         PostThen("HTTP/1.0 302 Found\r\nLocation: /login.php\r\n\r\n",
                  "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nLog in now"),
         notAccepted + "302 Found", 2},
        {"a 500 with a Location whose page answers 200",
         PostThen("HTTP/1.1 500 Internal Server Error\r\nLocation: /\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\nWelcome"),
         notAccepted + "500 Internal Server Error", 2},
        {"a 200 cut off in its header by a reset", BreakOff("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n", true),
         mayNotBeStored + "broke off in its header. Connection reset by peer (Error #10054)", 1},
        {"a 200 cut off in its header by a close", BreakOff("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n", false),
         mayNotBeStored + "broke off in its header.", 1},
        {"a body shorter than its Content-Length",
         PostThen("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nonly this", ""),
         mayNotBeStored + "broke off after 9 of the 20 bytes it announced.", 1},
        {"a short body cut by a reset", BreakOff("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nonly this", true),
         mayNotBeStored + "broke off after 9 of the 20 bytes it announced. Connection reset by peer (Error #10054)",
         1},
        {"a body without a length cut by a reset", BreakOff("HTTP/1.0 200 OK\r\n\r\n<p>Thank", true),
         mayNotBeStored + "broke off. Connection reset by peer (Error #10054)", 1},
        // Whole answers, which count.
        {"a body without a length that ends with the connection", PostThen("HTTP/1.0 200 OK\r\n\r\n<p>Thanks</p>", ""),
         sentMessage, 1},
        {"a 201 whose Location then fails",
         PostThen("HTTP/1.0 201 Created\r\nLocation: /records/7\r\n\r\n", "HTTP/1.0 500 Oops\r\n\r\n"), sentMessage,
         2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        THostileServer server(c.behaviour);
        auto dialog = Dialog(server);
        Submit(*dialog);

        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_EQ(server.accepted, c.connections);
        const bool sent = c.message == sentMessage;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, sent);
        // After a failure the record can be sent again.
        EXPECT_EQ(dialog->lbWaitMessage->isHidden(), !sent);
        EXPECT_EQ(TWinMessage::submitStarted, sent);
        EXPECT_TRUE(dialog->btConfirm->isEnabled());
    }
}

// Whatever a server puts into its reason phrase, the box shows it on one
// short plain line, and the box fits on the screen.
TEST_F(HostileServer, ServerTextIsShownShortPlainAndOnTheScreen)
{
    struct TCase {
        const char* name;
        QByteArray answer;
        QString message;
    };
    const QString cut = QStringLiteral("\u2026");
    const TCase cases[] = {
        {"an 8 KB reason phrase", "HTTP/1.0 503 " + QByteArray(8000, 'x') + "\r\n\r\n",
         notAccepted + "503 " + QString(199, u'x') + cut},
        {"a 200-character reason phrase", "HTTP/1.0 503 " + QByteArray(200, 'y') + "\r\n\r\n",
         notAccepted + "503 " + QString(200, u'y')},
        {"an 8 KB reason phrase of words", "HTTP/1.0 503 " + QByteArray("word ").repeated(1600) + "\r\n\r\n",
         notAccepted + "503 " + QString("word ").repeated(39) + "word" + cut},
        {"carriage returns that stage a second message",
         "HTTP/1.0 500 Oops\r\r\r\rYour record has been sent to the server.\r\n\r\n",
         notAccepted + "500 Oops Your record has been sent to the server."},
        {"other control characters", "HTTP/1.0 500 A\tB\x1b[2J\x85" "C\x7f\x9b" "D\x01\r\n\r\n",
         notAccepted + "500 A B [2J C D"},
        {"a long number in an error", "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray(8000, '9') + "\r\n\r\n",
         "Cannot connect server. '" + QString(198, u'9') + cut},
    };
    boxes.place = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        boxes.frames.clear();
        boxes.screens.clear();
        THostileServer server([&c](TConnection& connection, int) { connection.Send(c.answer); });
        auto dialog = Dialog(server);
        Submit(*dialog);

        EXPECT_EQ(boxes.texts, QStringList{c.message});
        ASSERT_EQ(boxes.frames.size(), 1);
        std::cout << "[ hostile  ] " << c.name << ": box of " << boxes.frames[0].width() << " x "
                  << boxes.frames[0].height() << " on a screen of " << boxes.screens[0].width() << " x "
                  << boxes.screens[0].height() << "\n";
        EXPECT_LE(boxes.frames[0].width(), boxes.screens[0].width());
        EXPECT_LE(boxes.frames[0].height(), boxes.screens[0].height()) << boxes.frames[0].height();
    }
}

// After any kind of failure the player can press "Confirm to submit" again.
TEST_F(HostileServer, AfterAFailureTheRecordCanBeSentAgain)
{
    struct TCase {
        const char* name;
        THostileServer::TBehaviour first;
    };
    const TCase cases[] = {
        {"a refusal", PostThen("HTTP/1.0 500 Internal Server Error\r\n\r\n", "")},
        {"an answer cut off", BreakOff("HTTP/1.0 200 OK\r\n", true)},
        {"a relocation", PostThen("HTTP/1.0 302 Found\r\nLocation: /login\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n")},
        {"an answer that cannot be read", PostThen("HTTP/1.0 2x0 Odd\r\n\r\n", "")},
        {"silence", [](TConnection& c, int) { c.Hold(); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        THostileServer failing(c.first);
        auto dialog = Dialog(failing);
        Submit(*dialog);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_NE(boxes.texts[0], sentMessage);
        EXPECT_NE(dialog->result(), QDialog::Accepted);

        THostileServer accepting(PostThen("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", ""));
        dialog->submitAddress = accepting.Address("/morvask/submit.php");
        dialog->btConfirm->click();
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts.value(1), sentMessage);
        EXPECT_EQ(accepting.accepted, 1);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}
