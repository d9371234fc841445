#include "game/main.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "settings/OptionsFile.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvask");
    ChooseOptionsFile(QApplication::arguments());
    if (const auto icon = TResources::Load("MAINICON")) {
        QPixmap picture;
        // Named, so that only the one image plugin is loaded, not every one
        // that might read it.
        if (picture.loadFromData(*icon, "ICO")) {
            QApplication::setWindowIcon(QIcon(picture));
        }
    }
    PrepareSound();
    TForm1 form;
    form.show();
    return QApplication::exec();
}
