#pragma once
// The About box: the program's name scrolling by, the version and author,
// a link to the records web site, a small animation and the rule of the game.

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class TFrameAnimation;
class TScrollText;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // visitWebSite opens the records web page; the box stays open meanwhile.
    TAboutBox(QWidget* parent, std::function<void()> visitWebSite);
    ~TAboutBox() override;

    TScrollText* ScrollText1 = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TFrameAnimation* FrameAnimation1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btOK = nullptr;

    void FormCreate();
    void btOKClick();
    void SpeedButton1Click();

private:
    std::function<void()> visitWebSite;
};

// Creates the About box over the parent, shows it modally and destroys it
// once it is closed.
void ShowAboutBox(QWidget* parent, std::function<void()> visitWebSite);
