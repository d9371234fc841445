#include "game/StateLog.h"
#include "game/main.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Translations.h"
#include "settings/OptionsFile.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <thread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Reading the system's font list is the longest single step before the
    // first frame and needs nothing from the window; it runs on the other
    // core while the window is built, which waits for it only at its first
    // text.
    std::jthread fontList([] { QFontDatabase::families(); });
    QApplication::setApplicationName("Morvask");
    InstallTranslators(app);
    ChooseOptionsFile(QApplication::arguments());
    if (auto icon = TResources::Load("MAINICON")) {
        // Named, and not to be guessed, so that only the one image plugin is
        // loaded, not every one that might read it.
        QBuffer data(&*icon);
        QImageReader reader(&data, "ico");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture)));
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
