#include "settings/Config.h"

#include "settings/OptionsFile.h"
#include "settings/RadioGroup.h"

#include <QKeyEvent>
#include <QPushButton>

TConfigForm::TConfigForm(QWidget* parent, TOptions& editedOptions)
    : QDialog(parent), options(editedOptions)
{
    setWindowTitle(QStringLiteral("Config"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // QDialog centres itself on its parent when first shown.
    setFixedSize(265, 216);

    BlockStyleGroup = new TRadioGroup(QStringLiteral("Block Style"),
                                      {QStringLiteral("Vuvidi"), QStringLiteral("Colors")}, this);
    BlockStyleGroup->setGeometry(24, 16, 121, 81);
    SoundGroup = new TRadioGroup(QStringLiteral("Sound Effects"),
                                 {QStringLiteral("ON"), QStringLiteral("OFF")}, this);
    SoundGroup->setGeometry(24, 112, 121, 81);
    btCancel = MakeButton(QStringLiteral("Cancel"), QStringLiteral("Do not make changes"),
                          QRect(163, 120, 75, 25));
    btOK = MakeButton(QStringLiteral("OK"), QStringLiteral("Confirm changes"), QRect(163, 160, 75, 25));

    setTabOrder(BlockStyleGroup, SoundGroup);
    setTabOrder(SoundGroup, btCancel);
    setTabOrder(btCancel, btOK);

    connect(btCancel, &QPushButton::clicked, this, &TConfigForm::btCancelClick);
    connect(btOK, &QPushButton::clicked, this, &TConfigForm::btOKClick);

    FormCreate();
}

QPushButton* TConfigForm::MakeButton(const QString& caption, const QString& hint, const QRect& place)
{
    auto* button = new QPushButton(caption, this);
    button->setGeometry(place);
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
}

void TConfigForm::btOKClick()
{
    options.blockStyle = BlockStyleGroup->ItemIndex();
    options.soundOff = SoundGroup->ItemIndex();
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
