#pragma once
// The win dialog: congratulates the player and offers to send the record
// (name, puzzle, moves, time and check code) to the records site.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>

#include "records/GameInfo.h"
#include "records/HttpClient.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TWinMessage : public QDialog {
    Q_OBJECT
public:
    TWinMessage(QWidget* parent, const IGameInfo& game);

    void SetMovedSteps(std::int32_t n);
    std::int32_t GenerateCode(const QString& name, std::int32_t level, std::int32_t steps) const;
    static std::int32_t TimeToCode(const QString& text);

    const QString& TimeStamp() const { return timeStamp; }

    // Where records are posted: the records site's "submit.php".
    QString submitAddress;

    // One for the whole program: only one win dialog exists at a time.
    static inline bool submitStarted = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* btNotSubmit = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* btConfirm = nullptr;
    QLabel* lbWaitMessage = nullptr;
    THttpClient HttpClient1;

public slots:
    void btConfirmClick();
    void btNotSubmitClick();

    // However the dialog closes ("Do not submit", the close box, Escape, the
    // program quitting), a submission still under way ends with it.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Why the submission just ended did not send the record; empty when it did.
    // `raised` is the error PostAndWait raised, if any.
    QString SubmissionFailure(const QString& raised) const;

    const IGameInfo& game;
    QString timeStamp;
};

// The request body of a record: the name as a form value, then level, steps,
// time stamp, record code and program version. The name goes as Latin-1, so
// it must hold nothing beyond it (the dialog refuses such a name first).
QByteArray RecordQuery(const QString& name, std::int32_t level, std::int32_t steps, const QString& timeStamp,
                       std::int32_t code);

// Shows the win dialog for a finished game modally and releases it afterwards.
void popupWinMessage(QWidget* parent, const IGameInfo& game);
