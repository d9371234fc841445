#include "about/About.h"

#include "about/FrameAnimation.h"
#include "about/ScrollText.h"
#include "platform/Colours.h"
#include "platform/Placement.h"
#include "platform/Resources.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

const QColor skyBlue(0xA6, 0xCA, 0xF0);
const QColor moneyGreen(0xC0, 0xDC, 0xC0);
const QString dialogFontFamily = QStringLiteral("MS Sans Serif");

// The title's face is a heavy display font; where it is not installed the
// heaviest sans face at hand looks closest.
QFont TitleFont()
{
    const QStringList families = QFontDatabase::families();
    QFont font;
    if (families.contains(QStringLiteral("Arial Black"))) {
        font.setFamily(QStringLiteral("Arial Black"));
    } else {
        font.setStyleHint(QFont::SansSerif);
        for (const QString& candidate : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}) {
            if (families.contains(candidate)) {
                font.setFamily(candidate);
                break;
            }
        }
    }
    font.setPixelSize(37);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, int points, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font(dialogFontFamily, points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent, std::function<void()> visitWebSiteHandler)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      visitWebSite(std::move(visitWebSiteHandler))
{
    setWindowTitle(QStringLiteral("About Me"));
    setFixedSize(251, 379);
    setFont(QFont(dialogFontFamily, 8));
    SetFixedColours(*this, skyBlue);

    // Created first so that it comes first in the tab order.
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setGeometry(88, 336, 75, 25);
    connect(btOK, &QPushButton::clicked, this, &TAboutBox::btOKClick);

    ScrollText1 = new TScrollText(this);
    ScrollText1->setGeometry(9, 8, 233, 41);
    ScrollText1->setFont(TitleFont());
    ScrollText1->SetFontColor(Qt::white);
    ScrollText1->SetColor(skyBlue);
    ScrollText1->SetText(QStringLiteral("Morvask"));

    lbVersion = MakeLabel(this, QStringLiteral("version"), {1, 64, 249, 21}, 10, false);
    Label2 = MakeLabel(this, QStringLiteral("developed by Kestrin"), {1, 88, 249, 17}, 10, true);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("Visit our web site"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setGeometry(25, 112, 201, 22);
    // A flat button shows the box's blue behind its text, and a light face
    // when the pointer is over it; its text reads on both.
    QPalette linkColours = SpeedButton1->palette();
    linkColours.setColor(QPalette::Button, skyBlue.lighter(115));
    linkColours.setColor(QPalette::ButtonText, ReadableOn(Qt::black, skyBlue));
    SpeedButton1->setPalette(linkColours);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);

    FrameAnimation1 = new TFrameAnimation(this);
    FrameAnimation1->setGeometry(25, 144, 200, 133);
    FrameAnimation1->SetBitmap(TResources::LoadImage("SLEEPER"));

    Panel1 = new QFrame(this);
    Panel1->setGeometry(9, 288, 233, 41);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    SetFixedColours(*Panel1, moneyGreen);

    Label1 = MakeLabel(Panel1, QStringLiteral("Rule of the Game: Put the 2x2 block into the shaded area to win."),
                       {8, 8, 212, 26}, 8, true);
    Label1->setWordWrap(true);

    btOK->setFocus();

    // Centred on the desktop, not on the window that opened it, with its
    // title bar on the work area even where the box is taller than that.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(PlaceOnWorkArea(screen->availableGeometry(), size()));
    }

    FormCreate();
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormCreate()
{
    lbVersion->setText(QStringLiteral("Version 1.0"));
}

void TAboutBox::btOKClick()
{
    close();
}

void TAboutBox::SpeedButton1Click()
{
    if (visitWebSite) {
        visitWebSite();
    }
}

void ShowAboutBox(QWidget* parent, std::function<void()> visitWebSite)
{
    TAboutBox box(parent, std::move(visitWebSite));
    box.exec();
}
