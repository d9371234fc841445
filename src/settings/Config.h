#pragma once
// The settings dialog: block style and sound effects.

#include "settings/Options.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class TRadioGroup;

class TConfigForm : public QDialog {
    Q_OBJECT

public:
    // The dialog edits the options in place; they belong to the main window.
    TConfigForm(QWidget* parent, TOptions& options);

    TRadioGroup* BlockStyleGroup;
    TRadioGroup* SoundGroup;
    QPushButton* btCancel;
    QPushButton* btOK;
    // Beneath the described controls: letters and outlines on the blocks.
    QCheckBox* cbLegibleBlocks;

public slots:
    void btOKClick();
    void btCancelClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QPushButton* MakeButton(const QString& caption, const QString& hint);

    TOptions& options;
};
