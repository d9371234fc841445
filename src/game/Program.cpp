#include "game/StateLog.h"
#include "game/main.h"
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvask");
    if (const auto icon = TResources::Load("MAINICON")) {
        QPixmap picture;
        if (picture.loadFromData(*icon)) {
            QApplication::setWindowIcon(QIcon(picture));
        }
    }
    TForm1 form;
    form.show();
    // The output device is looked up in the background once the window is
    // up; a silent sound server cannot hold up the first frame.
    QTimer::singleShot(0, &form, [] { PrepareSound(); });
    if (qEnvironmentVariableIsSet("MORVASK_STATE_LOG")) {
        InstallStateLog(form, qEnvironmentVariable("MORVASK_STATE_LOG"));
    }
    return QApplication::exec();
}
