/*
 * Tests the win dialog that sends a finished puzzle's record: its layout, the time stamp and
 * record code, the form body, and what it shows for each kind of answer. The fixture fixes the
 * clock and collects message texts, so level 3 and 57 steps always give the stamp 20050102030405
 * and the code 5394892 seen in the expected bodies. Each test points the dialog at a local
 * TTestServer and presses Confirm; btConfirmClick checks the name, posts the record with
 * HttpClient1 and returns only once the exchange is over, so the requests and the messages can be
 * checked right after it.
 */
#include "records/WinMsg.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "FakeHostLookup.h"
#include "TestServer.h"
#include "ScopedService.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "recordcode/RecordCode.h"
#include "records/RecordsSite.h"

namespace {

// Now returns whatever the test stored, so every stamp the dialog takes is known in advance.
class TFixedClock final : public IClock {
public:
    QDateTime now;
    QDateTime Now() override { return now; }
};

// Errors get a prefix in the same list, so a test sees both the order of the texts and which kind
// each one was.
class TRecordingMessages final : public IMessages {
public:
    QStringList shown;
    void ShowMessage(QWidget*, const QString& text) override { shown.append(text); }
    void ShowError(QWidget*, const QString& text) override { shown.append(QStringLiteral("error: ") + text); }
};

// Level and steps are plain fields so a test can change what the dialog reports before it is
// built.
struct TGame final : IGameInfo {
    std::int32_t level = 3;
    std::int32_t steps = 57;
    std::int32_t getGameLevel() const override { return level; }
    std::int32_t getMovedSteps() const override { return steps; }
};

// The exact text shown after a record is accepted; tests compare against it to tell a sent record
// from a refused one.
const QString sentMessage = "Your record has been sent to the server.\r\n"
                            "You may wish to visit our web site to check out your ranking.";

// Members are built in declaration order and destroyed in reverse, so the clock and the message
// collector exist before their TScopedService members and outlive them.
class WinMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the time that gives the stamp 20050102030405, the one every expected body and code
        // in this file is based on.
        clock.now = QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5));
    }

    // A dialog posting to the test server, with the name typed in.
    std::unique_ptr<TWinMessage> Dialog(const QString& name)
    {
        auto dialog = std::make_unique<TWinMessage>(nullptr, game);
        // Each test's own server gives the address; tests that need a fresh server per case
        // replace it afterwards.
        dialog->submitAddress = server.Address("/morvask/submit.php");
        // A five-second limit keeps a hanging exchange from stalling the suite for the game's full
        // limits.
        dialog->HttpClient1.TimeoutMs = 5000;
        dialog->Edit1->setText(name);
        return dialog;
    }
    QByteArray SentBody(int index = 0) const
    {
        // A request that never arrived gives an empty array from value(), and so an empty body
        // instead of a crash.
        const QByteArray& request = server.requests.value(index);
        return request.mid(request.indexOf("\r\n\r\n") + 4);
    }

    TFixedClock clock;
    TScopedService<SetClock> useClock{clock};
    TRecordingMessages messages;
    TScopedService<SetMessages> useMessages{messages};
    TGame game;
    TFakeHostLookup lookup;
    TTestServer server;
};

} // namespace

TEST(RecordCode, TimeCodeOfAStamp)
{
    struct TCase {
        const char* stamp;
        std::int32_t code;
    };
    const TCase cases[] = {
        {"20050102030405", 4908565},
        {"20040101000000", 2691081},
        // Sum 1: reversed 1, log 0.
        {"10000000000000", 0},
        {"", 0},
    };
    // An empty stamp gives the code 0 instead of failing.
    for (const TCase& c : cases) {
        EXPECT_EQ(TWinMessage::TimeToCode(QString::fromLatin1(c.stamp)), c.code) << c.stamp;
    }
}

TEST(RecordCode, WrapsIn32Bits)
{
    struct TCase {
        std::int32_t level;
        std::int32_t steps;
        std::int32_t code;
    };
    // Worked out by hand from the time code 4908565 of "20050102030405".
    const TCase cases[] = {
        // a = 7, b = 1: 4908565 + 3 * 9102 + 57 * 8053.
        {3, 57, 5394892},
        // The sum passes 2^31 and wraps to a negative code.
        {1, 1000000, -1873056314},
        // level x steps = 10^10 wraps to 1410065408, whose last digit is 8, not 0.
        {100000, 100000, 284208565},
    };
    for (const TCase& c : cases) {
        // RecordCode is called with the stamp itself, so the code is checked without a dialog or a
        // clock.
        EXPECT_EQ(RecordCode("20050102030405", c.level, c.steps), c.code) << c.level << " " << c.steps;
    }
}

TEST_F(WinMessage, LayoutAndStartState)
{
    auto dialog = Dialog("");
    EXPECT_EQ(dialog->windowTitle(), "WinMessage");
    EXPECT_EQ(dialog->size(), QSize(434, 258));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->font().family(), "Arial");
    EXPECT_EQ(dialog->font().pixelSize(), 15);
    EXPECT_TRUE(dialog->font().bold());

    struct TCase {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    const TCase cases[] = {
        {dialog->Label1, {0, 16, 433, 18}, "Congratulation!"},
        {dialog->Label2, {0, 48, 433, 19}, "xx steps."},
        {dialog->Label3, {0, 72, 433, 18}, "You may now signup your record through Internet."},
        {dialog->Label4, {43, 132, 80, 18}, "Your name:"},
        {dialog->lbWaitMessage, {8, 224, 417, 18}, ". . . Connecting to Internet . . . Please Wait . . ."},
        {dialog->Edit1, {147, 128, 241, 26}, ""},
        {dialog->Panel1, {32, 176, 161, 41}, ""},
        {dialog->Panel2, {240, 176, 161, 41}, ""},
        {dialog->btNotSubmit, {8, 8, 145, 25}, "Do not submit"},
        {dialog->btConfirm, {11, 8, 142, 25}, "Confirm to submit"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.text.toStdString();
        if (auto* label = qobject_cast<QLabel*>(c.widget)) {
            EXPECT_EQ(label->text(), c.text);
        } else if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(button->text(), c.text);
        }
    }
    EXPECT_EQ(dialog->btNotSubmit->parentWidget(), dialog->Panel1);
    EXPECT_EQ(dialog->btConfirm->parentWidget(), dialog->Panel2);
    EXPECT_EQ(dialog->btNotSubmit->toolTip(), "Just close this window");
    EXPECT_EQ(dialog->btConfirm->toolTip(), " You must have Internet ready to submit record");
    EXPECT_EQ(dialog->Panel1->palette().color(QPalette::Window), QColor(160, 160, 164));
    EXPECT_EQ(dialog->Panel2->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_EQ(dialog->Edit1->maxLength(), 30);
    EXPECT_TRUE(dialog->lbWaitMessage->isHidden());
    EXPECT_EQ(dialog->lbWaitMessage->font().family(), "Courier New");
    EXPECT_EQ(dialog->lbWaitMessage->font().pixelSize(), 12);
    EXPECT_FALSE(dialog->lbWaitMessage->font().bold());
    EXPECT_EQ(dialog->lbWaitMessage->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    // The stamp comes from the fixed clock, and submitStarted is a static flag, false until a
    // submission is under way.
    EXPECT_EQ(dialog->TimeStamp(), "20050102030405");
    EXPECT_FALSE(TWinMessage::submitStarted);
    // The "xx" placeholder in the second label is replaced by the full sentence with the count.
    dialog->SetMovedSteps(57);
    EXPECT_EQ(dialog->Label2->text(), "You've finished this puzzle in 57 steps.");
}

TEST_F(WinMessage, TimeStampUsesTheTwentyFourHourClock)
{
    clock.now = QDateTime(QDate(2024, 11, 30), QTime(21, 7, 9));
    // Hour 21 appears as "21", not "09", in the stamp.
    EXPECT_EQ(Dialog("")->TimeStamp(), "20241130210709");
}

TEST_F(WinMessage, CodeDoesNotDependOnTheName)
{
    auto dialog = Dialog("");
    // The same code for two different names shows the name takes no part in it.
    EXPECT_EQ(dialog->GenerateCode("Bob", 3, 57), 5394892);
    EXPECT_EQ(dialog->GenerateCode("Someone else entirely", 3, 57), 5394892);
}

TEST_F(WinMessage, SubmitsTheTrimmedNameAndCloses)
{
    server.AnswerWith("HTTP/1.0 200 OK\r\n\r\n");
    // Blanks, a tab and the control character \x01 around the name are removed, and the trimmed
    // text is written back into the field.
    auto dialog = Dialog(QStringLiteral(" \t Bob Smith \x01 "));
    dialog->btConfirmClick();

    EXPECT_EQ(dialog->Edit1->text(), "Bob Smith");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith("POST /morvask/submit.php HTTP/1.0\r\n"));
    // The body keeps its fields in a fixed order: name, level, steps, stamp, code, then the
    // version field.
    EXPECT_EQ(SentBody(), "n=Bob+Smith&l=3&s=57&t=20050102030405&m=5394892&v=1.0");
    EXPECT_EQ(messages.shown, QStringList{sentMessage});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(WinMessage, NameIsEncodedAsAFormValue)
{
    struct TCase {
        QString name;
        QByteArray encoded;
    };
    const TCase cases[] = {
        {"a&l=9+b%c", "a%26l%3D9%2Bb%25c"},
        {"Az09*-._~!", "Az09*-._%7E%21"},
        {"J\u00fcrgen \u03a9", "J%FCrgen+%3F"},
    };
    for (const TCase& c : cases) {
        // The code, here -12, is passed through as given; the cases show a space becomes '+', '~'
        // and '!' are percent-encoded, Latin-1 letters go out as one byte and a character outside
        // Latin-1 turns into an encoded '?'.
        EXPECT_EQ(RecordQuery(c.name, 3, 57, "20050102030405", -12),
                  "n=" + c.encoded + "&l=3&s=57&t=20050102030405&m=-12&v=1.0")
            << c.name.toStdString();
    }
}

TEST_F(WinMessage, EmptyNameSendsNothing)
{
    // A null name, blanks only, and blanks with line breaks are all treated as empty.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \t\r\n ")}) {
        messages.shown.clear();
        auto dialog = Dialog(name);
        dialog->btConfirmClick();
        EXPECT_EQ(messages.shown, QStringList{"You have not filled in your name."});
        EXPECT_EQ(dialog->Edit1->text(), "");
        EXPECT_TRUE(dialog->lbWaitMessage->isHidden());
        // The refusal comes before any submission starts, so the static flag stays false.
        EXPECT_FALSE(TWinMessage::submitStarted);
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(WinMessage, SecondPressWhileWaitingSendsNothing)
{
    server.AnswerLater(200, "HTTP/1.0 200 OK\r\n\r\n");
    auto dialog = Dialog("Bob");
    // The server waits 200 ms before answering, so this timer fires while the first press is still
    // waiting and its press must be ignored.
    QTimer::singleShot(50, dialog.get(), [&] { dialog->btConfirmClick(); });
    dialog->btConfirmClick();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(messages.shown, QStringList{sentMessage});
}

TEST_F(WinMessage, OnlyAnAcceptedRecordCountsAsSent)
{
    struct TCase {
        QByteArray response;
        QString message;
    };
    const TCase cases[] = {
        {"HTTP/1.0 201 Created\r\n\r\n", sentMessage},
        {"HTTP/1.0 404 Not Found\r\n\r\n", "The server did not accept your record: 404 Not Found"},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n<html>",
         "The server did not accept your record: 500 Internal Server Error"},
        {"HTTP/1.0 302 Found\r\n\r\n", "The server did not accept your record: 302 Found"},
        {"", "The server did not accept your record: no answer"},
        {"HTTP/1.0 2x0 Odd\r\n\r\n", "Cannot connect server. '2x0' is not a valid integer value"},
    };
    for (const TCase& c : cases) {
        // A server per case keeps each case's request count starting at zero.
        TTestServer local;
        local.AnswerWith(c.response);
        messages.shown.clear();
        auto dialog = Dialog("Bob");
        dialog->submitAddress = local.Address("/submit.php");
        dialog->btConfirmClick();
        EXPECT_EQ(messages.shown, QStringList{c.message}) << c.response.toStdString();
        // Only the texts tell a sent record from a refused one: a 201 counts as sent, a 302 does
        // not.
        const bool sent = c.message == sentMessage;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, sent) << c.response.toStdString();
        if (!sent) {
            // The dialog stays open, ready to send again.
            EXPECT_TRUE(dialog->lbWaitMessage->isHidden());
            // A second press after any refusal goes out again, so the count reaches two requests
            // and two messages.
            dialog->btConfirmClick();
            EXPECT_EQ(local.requests.size(), 2);
            EXPECT_EQ(messages.shown.size(), 2);
        }
    }
}

TEST_F(WinMessage, FailedConnectionKeepsTheDialogOpenForAnotherTry)
{
    auto dialog = Dialog("Bob");
    // The .invalid name cannot be resolved, so the failure comes before any connection is made.
    dialog->submitAddress = "http://records.invalid/submit.php";
    dialog->btConfirmClick();
    EXPECT_EQ(messages.shown, QStringList{"Cannot connect server. can't resolve hostname to IP address"});
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->lbWaitMessage->isHidden());

    // The name check still runs on every press.
    dialog->Edit1->setText(" ");
    dialog->btConfirmClick();
    EXPECT_EQ(messages.shown.last(), "You have not filled in your name.");

    // Now a server answers, and the next press sends the record.
    dialog->Edit1->setText("Bob");
    dialog->submitAddress = server.Address("/submit.php");
    server.AnswerWith("HTTP/1.0 200 OK\r\n\r\n");
    dialog->btConfirmClick();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(messages.shown.last(), sentMessage);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(WinMessage, SubmissionAddressIsTheSiteBaseAndSubmitPage)
{
    const QString base = QString::fromLatin1(recordsSiteBase);
    EXPECT_TRUE(base.startsWith("http://"));
    EXPECT_TRUE(base.endsWith("/"));
    TWinMessage dialog(nullptr, game);
    // The default address is the site base with the submit page appended directly, which works
    // because the base ends with '/'.
    EXPECT_EQ(dialog.submitAddress, base + "submit.php");
    // The limits a player meets (the tests shorten them): no progress for
    // 30 s, or 60 s for the whole submission.
    EXPECT_EQ(dialog.HttpClient1.TimeoutMs, 30000);
    EXPECT_EQ(dialog.HttpClient1.DeadlineMs, 60000);
}

TEST_F(WinMessage, PopupShowsTheStepsModallyAndReturnsWhenClosed)
{
    game.steps = 123;
    QString shownSteps;
    bool wasModal = false;
    // The timer fires inside the modal loop that popupWinMessage runs, which is where the dialog
    // can be found and closed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TWinMessage*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        wasModal = dialog->isModal() && dialog->isVisible();
        shownSteps = dialog->Label2->text();
        dialog->btNotSubmit->click();
    });
    popupWinMessage(nullptr, game);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownSteps, "You've finished this puzzle in 123 steps.");
    // After the call returns, no modal dialog is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(WinMessage, EnterPressesTheFocusedButtonAndSubmitsFromTheNameField)
{
    struct TCase {
        const char* name;
        std::function<QWidget*(TWinMessage&)> target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sent;
    };
    // Each target is picked from the dialog built for that case, since a new dialog is made every
    // time round the loop.
    const auto name = [](TWinMessage& d) -> QWidget* { return d.Edit1; };
    const auto confirm = [](TWinMessage& d) -> QWidget* { return d.btConfirm; };
    const auto notSubmit = [](TWinMessage& d) -> QWidget* { return d.btNotSubmit; };
    const TCase cases[] = {
        {"Return in the name field", name, Qt::Key_Return, Qt::NoModifier, true},
        {"Enter in the name field", name, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Return on Confirm to submit", confirm, Qt::Key_Return, Qt::NoModifier, true},
        {"Enter on Confirm to submit", confirm, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Return on Do not submit", notSubmit, Qt::Key_Return, Qt::NoModifier, false},
        {"Enter on Do not submit", notSubmit, Qt::Key_Enter, Qt::KeypadModifier, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestServer local;
        local.AnswerWith("HTTP/1.0 200 OK\r\n\r\n");
        messages.shown.clear();
        auto dialog = Dialog("Bob");
        dialog->submitAddress = local.Address("/submit.php");
        dialog->show();
        QWidget* target = c.target(*dialog);
        target->setFocus();
        // Both Return and keypad Enter are tried, since they are different keys.
        QTest::keyClick(target, c.key, c.modifiers);

        EXPECT_EQ(local.requests.size(), c.sent ? 1 : 0);
        EXPECT_EQ(messages.shown, c.sent ? QStringList{sentMessage} : QStringList{});
        // Sent or not, the key closed the dialog.
        EXPECT_FALSE(dialog->isVisible());
        // Do not submit rejects the dialog instead of merely hiding it.
        EXPECT_EQ(dialog->result(), c.sent ? QDialog::Accepted : QDialog::Rejected);
    }
}

// The record carries the name in Latin-1. A name with a character outside it
// is refused with the characters named, instead of going out with question
// marks in their place; the player can then write it otherwise and send.
TEST_F(WinMessage, ANameTheRecordCannotCarryIsRefused)
{
    struct TCase {
        QString name;
        QString named;
    };
    // Each character outside Latin-1 is named once, in order of first appearance, so the repeated
    // capital Omega is listed only once; the emoji is named by its full code point; ë and ü are
    // inside Latin-1 and pass.
    const TCase cases[] = {
        {QStringLiteral("\u0141ukasz"), QStringLiteral("\"\u0141\" (U+0141)")},
        {QStringLiteral("\u03a9mega \u03c9 \u03a9"), QStringLiteral("\"\u03a9\" (U+03A9), \"\u03c9\" (U+03C9)")},
        {QStringLiteral("Zo\u00eb \U0001F600"), QStringLiteral("\"\U0001F600\" (U+1F600)")},
        {QStringLiteral("Al\u200bice"), QStringLiteral("\"\u200b\" (U+200B)")},
        {QStringLiteral("\u20ac 5"), QStringLiteral("\"\u20ac\" (U+20AC)")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TTestServer local;
        local.AnswerWith("HTTP/1.0 200 OK\r\n\r\n");
        messages.shown.clear();
        auto dialog = Dialog(c.name);
        dialog->submitAddress = local.Address("/submit.php");
        dialog->btConfirmClick();

        EXPECT_EQ(messages.shown, QStringList{"Your name cannot be sent as it is: the records site takes only "
                                              "Western European letters and signs, not "
                                              + c.named + "."});
        EXPECT_TRUE(local.requests.isEmpty());
        // The field keeps the refused text unchanged, so the player can edit it instead of typing
        // it again.
        EXPECT_EQ(dialog->Edit1->text(), c.name);
        EXPECT_TRUE(dialog->lbWaitMessage->isHidden());
        EXPECT_FALSE(TWinMessage::submitStarted);

        dialog->Edit1->setText(QStringLiteral("J\u00fcrgen"));
        dialog->btConfirmClick();
        ASSERT_EQ(local.requests.size(), 1);
        const QByteArray& request = local.requests[0];
        // After the refusal the same dialog still sends, and ü goes out as the single Latin-1
        // byte.
        EXPECT_TRUE(request.mid(request.indexOf("\r\n\r\n") + 4).startsWith("n=J%FCrgen&l=3&"));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

// The same record goes out again after a failure, and is then sent.
TEST_F(WinMessage, ARecordRefusedOnceIsSentAgainOnTheNextPress)
{
    // The answer depends on the request number, so the first press is refused with 503 and the
    // second is accepted.
    server.responder = [](QTcpSocket& connection, int index) {
        connection.write(index == 0 ? "HTTP/1.0 503 Busy\r\n\r\n" : "HTTP/1.0 200 OK\r\n\r\n");
        connection.disconnectFromHost();
    };
    auto dialog = Dialog("Bob");
    dialog->btConfirmClick();
    EXPECT_EQ(messages.shown, QStringList{"The server did not accept your record: 503 Busy"});
    EXPECT_TRUE(dialog->lbWaitMessage->isHidden());

    dialog->btConfirmClick();
    ASSERT_EQ(server.requests.size(), 2);
    // The second request carries exactly the same body as the first.
    EXPECT_EQ(SentBody(1), SentBody(0));
    EXPECT_EQ(SentBody(0), "n=Bob&l=3&s=57&t=20050102030405&m=5394892&v=1.0");
    EXPECT_EQ(messages.shown.value(1), sentMessage);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}
