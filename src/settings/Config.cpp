#include "settings/Config.h"

#include "platform/Growth.h"
#include "settings/OptionsFile.h"
#include "settings/RadioGroup.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Places at 96 DPI with the English texts.
const QSize clientSize(265, 216);
const QRect blockStylePlace(24, 16, 121, 81);
const QRect soundPlace(24, 112, 121, 81);
const QRect cancelPlace(163, 120, 75, 25);
const QRect okPlace(163, 160, 75, 25);
// The strip below the sound group is the one place left that moves nothing.
const QRect legiblePlace(24, 196, 214, 17);

// The English texts, which the layout was made for.
const char* const blockStyleText = QT_TRANSLATE_NOOP("TConfigForm", "Block Style");
const char* const picturesText = QT_TRANSLATE_NOOP("TConfigForm", "Vuvidi");
const char* const coloursText = QT_TRANSLATE_NOOP("TConfigForm", "Colors");
const char* const soundText = QT_TRANSLATE_NOOP("TConfigForm", "Sound Effects");
const char* const onText = QT_TRANSLATE_NOOP("TConfigForm", "ON");
const char* const offText = QT_TRANSLATE_NOOP("TConfigForm", "OFF");
const char* const cancelText = QT_TRANSLATE_NOOP("TConfigForm", "Cancel");
const char* const okText = QT_TRANSLATE_NOOP("TConfigForm", "OK");
const char* const legibleText = QT_TRANSLATE_NOOP("TConfigForm", "Letters and outlines on blocks");

} // namespace

TConfigForm::TConfigForm(QWidget* parent, TOptions& editedOptions)
    : QDialog(parent), options(editedOptions)
{
    setWindowTitle(tr("Config"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    BlockStyleGroup = new TRadioGroup(tr(blockStyleText), {tr(picturesText), tr(coloursText)}, this);
    SoundGroup = new TRadioGroup(tr(soundText), {tr(onText), tr(offText)}, this);
    btCancel = MakeButton(tr(cancelText), tr("Do not make changes"));
    btOK = MakeButton(tr(okText), tr("Confirm changes"));
    cbLegibleBlocks = new QCheckBox(tr(legibleText), this);
    cbLegibleBlocks->setToolTip(tr("Shows each block's letter and a clear outline, "
                                   "for telling the blocks apart without their colours"));

    struct TFit {
        int width;
        const char* source;
    };
    const TFit fits[] = {
        {blockStylePlace.width(), blockStyleText}, {blockStylePlace.width(), picturesText},
        {blockStylePlace.width(), coloursText},    {soundPlace.width(), soundText},
        {soundPlace.width(), onText},              {soundPlace.width(), offText},
        {cancelPlace.width(), cancelText},         {okPlace.width(), okText},
        {legiblePlace.width(), legibleText},
    };
    TGrowth growth(*this);
    for (const TFit& fit : fits) {
        growth.FitText(font(), fit.width, QString::fromLatin1(fit.source), tr(fit.source));
    }
    // QDialog centres itself on its parent when first shown.
    setFixedSize(growth.Map(clientSize));
    BlockStyleGroup->setGeometry(growth.Map(blockStylePlace));
    SoundGroup->setGeometry(growth.Map(soundPlace));
    btCancel->setGeometry(growth.Map(cancelPlace));
    btOK->setGeometry(growth.Map(okPlace));
    cbLegibleBlocks->setGeometry(growth.Map(legiblePlace));

    // The described order first; the added box comes last, as it sits last.
    setTabOrder(BlockStyleGroup, SoundGroup);
    setTabOrder(SoundGroup, btCancel);
    setTabOrder(btCancel, btOK);
    setTabOrder(btOK, cbLegibleBlocks);

    connect(btCancel, &QPushButton::clicked, this, &TConfigForm::btCancelClick);
    connect(btOK, &QPushButton::clicked, this, &TConfigForm::btOKClick);

    FormCreate();
}

QPushButton* TConfigForm::MakeButton(const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, this);
    button->setToolTip(hint);
    // Neither button answers Enter from elsewhere in the dialog; each answers
    // it only while it has the focus (see eventFilter).
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    return button;
}

void TConfigForm::FormCreate()
{
    BlockStyleGroup->SetItemIndex(options.blockStyle);
    SoundGroup->SetItemIndex(options.soundOff);
    cbLegibleBlocks->setChecked(options.legibleBlocks);
}

void TConfigForm::btOKClick()
{
    options.blockStyle = BlockStyleGroup->ItemIndex();
    options.soundOff = SoundGroup->ItemIndex();
    options.legibleBlocks = cbLegibleBlocks->isChecked();
    // After a failed write the error has been shown; staying open lets the
    // player try OK again or give up with Cancel.
    if (WriteConfigOptionsToFile(options, this)) {
        accept();
    }
}

void TConfigForm::btCancelClick()
{
    reject();
}

void TConfigForm::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button, so Escape must not close the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == btCancel || watched == btOK)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            static_cast<QPushButton*>(watched)->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
