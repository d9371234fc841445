#include "records/WinMsg.h"

#include "platform/Accessible.h"

#include <QBuffer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/Clock.h"
#include "platform/Colours.h"
#include "platform/Messages.h"
#include "recordcode/RecordCode.h"
#include "records/RecordsSite.h"

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, bool centred)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    if (centred) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    return label;
}

QFrame* MakePanel(QWidget* parent, const QString& caption, const QRect& geometry, const QColor& colour)
{
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    SetFixedColours(*panel, colour);
    // The caption the panel was given stays, hidden behind its button, and
    // so it is kept from a screen reader too.
    OfferShownChildrenOnly(*panel, QAccessible::Border);
    auto* label = new QLabel(caption, panel);
    HideFromReaders(*label);
    label->setGeometry(0, 0, geometry.width(), geometry.height());
    label->setAlignment(Qt::AlignCenter);
    return panel;
}

// Trims the characters 0 to 32 at both ends, blanks and control characters alike.
QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32) {
        ++first;
    }
    while (last > first && text[last - 1].unicode() <= 32) {
        --last;
    }
    return text.mid(first, last - first);
}

// Text that came from the server, made fit for a message box: every character
// that does not print (a carriage return that would stage a second message,
// an escape, a C1 control) becomes a blank, runs of blanks become one, and it
// is cut short so that the box stays on the screen.
QString Shown(const QString& text)
{
    constexpr qsizetype maxShown = 200;
    QString shown = text;
    for (QChar& c : shown) {
        if (!c.isPrint() && !c.isSurrogate()) {
            c = u' ';
        }
    }
    shown = shown.simplified();
    if (shown.size() > maxShown) {
        shown.truncate(maxShown - 1);
        shown += QChar(0x2026);
    }
    return shown;
}

// The characters of a name that the record cannot carry, each once, in the
// order they come. The record holds the name in Latin-1.
QList<char32_t> NotInRecord(const QString& name)
{
    QList<char32_t> refused;
    for (const char32_t c : name.toUcs4()) {
        if (c > 0xff && !refused.contains(c)) {
            refused.append(c);
        }
    }
    return refused;
}

QString NotInRecordMessage(const QList<char32_t>& refused)
{
    QStringList named;
    for (const char32_t c : refused) {
        named.append(QStringLiteral("\"%1\" (U+%2)")
                         .arg(QString::fromUcs4(&c, 1),
                              QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0')));
    }
    return TWinMessage::tr("Your name cannot be sent as it is: the records site takes only Western European "
                           "letters and signs, not %1.")
        .arg(named.join(QStringLiteral(", ")));
}

} // namespace

TWinMessage::TWinMessage(QWidget* parent, const IGameInfo& gameInfo)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      submitAddress(QString::fromLatin1(recordsSiteBase) + QStringLiteral("submit.php")), game(gameInfo)
{
    setWindowTitle(tr("WinMessage"));
    // The wait message is offered to a reader only while it is shown.
    OfferShownChildrenOnly(*this, QAccessible::Dialog);
    setFixedSize(434, 258);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    font.setBold(true);
    setFont(font);

    Label1 = MakeLabel(this, tr("Congratulation!"), QRect(0, 16, 433, 18), true);
    Label2 = MakeLabel(this, tr("xx steps."), QRect(0, 48, 433, 19), true);
    Label3 = MakeLabel(this, tr("You may now signup your record through Internet."), QRect(0, 72, 433, 18),
                       true);
    Label4 = MakeLabel(this, tr("Your name:"), QRect(43, 132, 80, 18), false);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(147, 128, 241, 26);
    Edit1->setMaxLength(30);
    Label4->setBuddy(Edit1);

    Panel1 = MakePanel(this, QStringLiteral("Panel1"), QRect(32, 176, 161, 41), QColor(160, 160, 164));
    btNotSubmit = new QPushButton(tr("Do not submit"), Panel1);
    btNotSubmit->setGeometry(8, 8, 145, 25);
    btNotSubmit->setToolTip(tr("Just close this window"));

    Panel2 = MakePanel(this, QStringLiteral("Panel2"), QRect(240, 176, 161, 41), QColor(166, 202, 240));
    btConfirm = new QPushButton(tr("Confirm to submit"), Panel2);
    btConfirm->setGeometry(11, 8, 142, 25);
    btConfirm->setToolTip(tr(" You must have Internet ready to submit record"));
    // Enter presses the button that has the focus, and from the name field
    // it submits.
    for (QPushButton* button : {btNotSubmit, btConfirm}) {
        button->setAutoDefault(true);
    }
    btConfirm->setDefault(true);

    lbWaitMessage = MakeLabel(this, tr(". . . Connecting to Internet . . . Please Wait . . ."),
                              QRect(8, 224, 417, 18), true);
    QFont waitFont(QStringLiteral("Courier New"));
    waitFont.setPixelSize(12);
    waitFont.setBold(false);
    lbWaitMessage->setFont(waitFont);
    // Navy on a light dialog; a lighter blue where the desktop's dialogs are dark.
    QPalette waitPalette = lbWaitMessage->palette();
    waitPalette.setColor(QPalette::WindowText, ReadableOn(QColor(0, 0, 128), palette().color(QPalette::Window)));
    lbWaitMessage->setPalette(waitPalette);
    lbWaitMessage->hide();

    setTabOrder(Edit1, btNotSubmit);
    setTabOrder(btNotSubmit, btConfirm);
    Edit1->setFocus();

    connect(btConfirm, &QPushButton::clicked, this, &TWinMessage::btConfirmClick);
    connect(btNotSubmit, &QPushButton::clicked, this, &TWinMessage::btNotSubmitClick);
    FormCreate();
}

void TWinMessage::FormCreate()
{
    timeStamp = Clock().Now().toString(QStringLiteral("yyyyMMddhhmmss"));
    submitStarted = false;
}

void TWinMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TWinMessage::SetMovedSteps(std::int32_t n)
{
    Label2->setText(tr("You've finished this puzzle in %1 steps.").arg(n));
}

std::int32_t TWinMessage::TimeToCode(const QString& text)
{
    return ::TimeToCode(text.toLatin1().toStdString());
}

std::int32_t TWinMessage::GenerateCode(const QString& /*name*/, std::int32_t level, std::int32_t steps) const
{
    return RecordCode(timeStamp.toLatin1().toStdString(), level, steps);
}

void TWinMessage::btNotSubmitClick()
{
    reject();
}

void TWinMessage::done(int result)
{
    HttpClient1.Abort();
    QDialog::done(result);
}

void TWinMessage::btConfirmClick()
{
    const QString name = TrimControl(Edit1->text());
    Edit1->setText(name);
    if (name.isEmpty()) {
        Messages().ShowMessage(this, tr("You have not filled in your name."));
        return;
    }
    if (const QList<char32_t> refused = NotInRecord(name); !refused.isEmpty()) {
        Messages().ShowMessage(this, NotInRecordMessage(refused));
        return;
    }
    if (submitStarted) {
        return;
    }
    submitStarted = true;
    lbWaitMessage->show();

    const std::int32_t level = game.getGameLevel();
    const std::int32_t steps = game.getMovedSteps();
    const std::int32_t code = GenerateCode(name, level, steps);
    QByteArray query = RecordQuery(name, level, steps, timeStamp, code);
    QBuffer body(&query);
    body.open(QIODevice::ReadOnly);
    HttpClient1.SetSendStream(&body);
    HttpClient1.URL = submitAddress;

    QString raised;
    try {
        HttpClient1.PostAndWait();
    } catch (const EHttpError& error) {
        // The error that ended this request, not a reason phrase read before it.
        raised = error.Message();
    }
    HttpClient1.SetSendStream(nullptr);
    if (HttpClient1.Aborted()) {
        // The player closed the dialog or the program is quitting: nobody is
        // waiting for an answer any more.
        return;
    }

    const QString failure = SubmissionFailure(raised);
    if (!failure.isEmpty()) {
        // Nothing counts as sent, so the player may try again.
        submitStarted = false;
        lbWaitMessage->hide();
        Messages().ShowMessage(this, failure);
        return;
    }
    Messages().ShowMessage(this, tr("Your record has been sent to the server.\r\n"
                                                "You may wish to visit our web site to check out your ranking."));
    accept();
}

QString TWinMessage::SubmissionFailure(const QString& raised) const
{
    // Once the POST has its answer, that answer alone tells whether the
    // record arrived; a relocation's page afterwards says nothing about it.
    const THttpPostAnswer& answer = HttpClient1.PostAnswer();
    if (answer.ended) {
        if (answer.statusCode == 0) {
            return tr("The server did not accept your record: no answer");
        }
        if (answer.statusCode < 200 || answer.statusCode > 299) {
            return tr("The server did not accept your record: %1 %2")
                .arg(QString::number(answer.statusCode), Shown(answer.reasonPhrase));
        }
        if (!answer.brokenOff.isEmpty()) {
            return tr("Your record may not have been stored: the server's answer %1").arg(answer.brokenOff);
        }
        return {};
    }
    if (!raised.isEmpty()) {
        return tr("Cannot connect server. %1").arg(Shown(raised));
    }
    return tr("Cannot connect server. %1").arg(Shown(HttpClient1.ReasonPhrase()));
}

QByteArray RecordQuery(const QString& name, std::int32_t level, std::int32_t steps, const QString& timeStamp,
                       std::int32_t code)
{
    // A form value: letters, digits and "*-._" as they are, a blank as '+',
    // every other byte as %XX.
    const QByteArray encodedName = name.toLatin1().toPercentEncoding("* ", "~").replace(' ', '+');
    return "n=" + encodedName + "&l=" + QByteArray::number(level) + "&s=" + QByteArray::number(steps)
           + "&t=" + timeStamp.toLatin1() + "&m=" + QByteArray::number(code) + "&v=1.0";
}

void popupWinMessage(QWidget* parent, const IGameInfo& game)
{
    TWinMessage dialog(parent, game);
    dialog.SetMovedSteps(game.getMovedSteps());
    dialog.exec();
}
