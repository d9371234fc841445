#include "about/About.h"

#include "about/FrameAnimation.h"
#include "about/ScrollText.h"
#include "platform/Accessible.h"
#include "platform/Colours.h"
#include "platform/Growth.h"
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

// Places at 96 DPI with the English texts.
const QSize clientSize(251, 379);
const QRect scrollTextPlace(9, 8, 233, 41);
const QRect versionPlace(1, 64, 249, 21);
const QRect authorPlace(1, 88, 249, 17);
const QRect webSitePlace(25, 112, 201, 22);
const QRect animationPlace(25, 144, 200, 133);
const QRect panelPlace(9, 288, 233, 41);
const QRect rulePlace(8, 8, 212, 26); // inside the panel
const QRect okPlace(88, 336, 75, 25);
constexpr int titlePixelSize = 37;

// The English texts, which the layout was made for.
const char* const versionText = QT_TRANSLATE_NOOP("TAboutBox", "Version %1");
const char* const authorText = QT_TRANSLATE_NOOP("TAboutBox", "developed by Kestrin");
const char* const webSiteText = QT_TRANSLATE_NOOP("TAboutBox", "Visit our web site");
const char* const ruleText =
    QT_TRANSLATE_NOOP("TAboutBox", "Rule of the Game: Put the 2x2 block into the shaded area to win.");
const char* const okText = QT_TRANSLATE_NOOP("TAboutBox", "OK");
const QString version = QStringLiteral("1.0");

// The title's face is a heavy display font; where it is not installed the
// heaviest sans face at hand looks closest.
QFont TitleFont(int pixelSize)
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
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int points, bool bold)
{
    auto* label = new QLabel(text, parent);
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
    setWindowTitle(tr("About Me"));
    setFont(QFont(dialogFontFamily, 8));
    SetFixedColours(*this, skyBlue);

    // Created first so that it comes first in the tab order.
    btOK = new QPushButton(tr(okText), this);
    connect(btOK, &QPushButton::clicked, this, &TAboutBox::btOKClick);

    ScrollText1 = new TScrollText(this);
    ScrollText1->SetFontColor(Qt::white);
    ScrollText1->SetColor(skyBlue);
    ScrollText1->SetText(QStringLiteral("Morvask"));
    SetAccessibleRole(*ScrollText1, QAccessible::StaticText, ScrollText1->Text());

    // The layout's own text, replaced by FormCreate.
    lbVersion = MakeLabel(this, QStringLiteral("version"), 10, false);
    Label2 = MakeLabel(this, tr(authorText), 10, true);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(tr(webSiteText));
    SpeedButton1->setAutoRaise(true);
    // Reached with Tab after OK, so that the link is there for the keyboard too.
    SpeedButton1->setFocusPolicy(Qt::StrongFocus);
    // A flat button shows the box's blue behind its text, and a light face
    // when the pointer is over it; its text reads on both.
    QPalette linkColours = SpeedButton1->palette();
    linkColours.setColor(QPalette::Button, skyBlue.lighter(115));
    linkColours.setColor(QPalette::ButtonText, ReadableOn(Qt::black, skyBlue));
    SpeedButton1->setPalette(linkColours);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);

    FrameAnimation1 = new TFrameAnimation(this);
    FrameAnimation1->SetBitmap(TResources::LoadImage("SLEEPER"));
    SetAccessibleRole(*FrameAnimation1, QAccessible::Animation, tr("A sleeping animal"));

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    SetFixedColours(*Panel1, moneyGreen);

    Label1 = MakeLabel(Panel1, tr(ruleText), 8, true);
    Label1->setWordWrap(true);

    TGrowth growth(*this);
    growth.FitText(lbVersion->font(), versionPlace.width(), QString::fromLatin1(versionText).arg(version),
                   tr(versionText).arg(version));
    growth.FitText(Label2->font(), authorPlace.width(), QString::fromLatin1(authorText), Label2->text());
    growth.FitText(font(), webSitePlace.width(), QString::fromLatin1(webSiteText), SpeedButton1->text());
    growth.FitText(Label1->font(), rulePlace.width(), QString::fromLatin1(ruleText), Label1->text(), true);
    growth.FitText(font(), okPlace.width(), QString::fromLatin1(okText), btOK->text());
    setFixedSize(growth.Map(clientSize));
    btOK->setGeometry(growth.Map(okPlace));
    ScrollText1->setGeometry(growth.Map(scrollTextPlace));
    ScrollText1->setFont(TitleFont(growth.MapPixelSize(titlePixelSize)));
    lbVersion->setGeometry(growth.Map(versionPlace));
    Label2->setGeometry(growth.Map(authorPlace));
    SpeedButton1->setGeometry(growth.Map(webSitePlace));
    FrameAnimation1->setGeometry(growth.Map(animationPlace));
    Panel1->setGeometry(growth.Map(panelPlace));
    Label1->setGeometry(growth.Map(rulePlace));
    setTabOrder(btOK, SpeedButton1);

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
    lbVersion->setText(tr(versionText).arg(version));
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
