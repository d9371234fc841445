// Shows one of the dialogs on its own, as the game would, for the screen
// reader's view of it: "config", "about" or "win", in the user's language.
#include "about/About.h"
#include "platform/Translations.h"
#include "records/WinMsg.h"
#include "settings/Config.h"

#include "Language.h"

#include <QApplication>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvask");
    InstallTranslators(app);
    UseGameFonts();
    if (argc > 1 && std::strcmp(argv[1], "config") == 0) {
        TOptions options;
        TConfigForm form(nullptr, options);
        return form.exec() == QDialog::Accepted ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "win") == 0) {
        struct TWon final : IGameInfo {
            std::int32_t getGameLevel() const override { return 3; }
            std::int32_t getMovedSteps() const override { return 40; }
        } won;
        TWinMessage win(nullptr, won);
        win.SetMovedSteps(won.getMovedSteps());
        win.exec();
        return 0;
    }
    ShowAboutBox(nullptr, {});
    return 0;
}
