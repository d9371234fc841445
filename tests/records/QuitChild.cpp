// The win dialog submitting to a server that trickles, in a program that is
// told to quit meanwhile: prints "quitting" when it asks the application to
// end, "ended N ms after quitting" as it leaves, and "box: ..." for any
// message box it would show.
//   QuitChild ADDRESS quit|exit

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/Messages.h"
#include "records/WinMsg.h"

namespace {

class TPrintedMessages final : public IMessages {
public:
    void ShowMessage(QWidget*, const QString& text) override { Print(text); }
    void ShowError(QWidget*, const QString& text) override { Print(text); }

private:
    static void Print(const QString& text)
    {
        std::printf("box: %s\n", qPrintable(text));
        std::fflush(stdout);
    }
};

struct TGame final : IGameInfo {
    std::int32_t getGameLevel() const override { return 3; }
    std::int32_t getMovedSteps() const override { return 57; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvask");
    TPrintedMessages messages;
    SetMessages(&messages);
    const QString address = QString::fromLocal8Bit(argv[1]);
    const bool quit = qstrcmp(argv[2], "quit") == 0;
    TGame game;
    QElapsedTimer sinceQuitting;

    QTimer::singleShot(0, [&] { popupWinMessage(nullptr, game); });
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<TWinMessage*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            std::exit(3);
        }
        // The client's own time limits stay as they are in the game.
        dialog->submitAddress = address;
        dialog->Edit1->setText("Bob");
        QTimer::singleShot(400, [quit, &sinceQuitting] {
            sinceQuitting.start();
            std::printf("quitting\n");
            std::fflush(stdout);
            if (quit) {
                QCoreApplication::quit();
            } else {
                QCoreApplication::exit(0);
            }
        });
        dialog->btConfirm->click();
    });
    const int result = QApplication::exec();
    SetMessages(nullptr);
    std::printf("ended %lld ms after quitting\n", static_cast<long long>(sinceQuitting.elapsed()));
    return result;
}
