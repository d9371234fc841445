#include "game/StateLog.h"
#include "game/main.h"
#include "platform/Sound.h"
#include "platform/Translations.h"
#include "settings/OptionsFile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The desktop entry's ID. The window carries it as its Wayland app_id and as
// its X11 class, so that docks and task switchers find the entry and its icon.
constexpr char desktopEntryId[] = "net.morvask.Morvask";

// The sizes of the icon set compiled in; the desktop picks the one it draws.
constexpr int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int stopPipe[2] = {-1, -1};

void AskToStop(int /*signal*/)
{
    const char byte = 0;
    // Nothing to do if the pipe is full: a stop is already on its way.
    [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
}

// A session that ends, or a service manager, asks with SIGTERM (a terminal
// with SIGINT): the game then ends as if its window were closed, leaving
// the event loop so that everything is torn down in order. The handler only
// writes to a pipe; the loop reads it.
void StopOnTerminationSignals(QObject& owner)
{
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    struct sigaction action = {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setApplicationName(QString::fromLatin1(desktopEntryId));
    QApplication::setApplicationVersion(QStringLiteral(MORVASK_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopEntryId));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Morvask, the sliding-block puzzle: slide the blocks and bring the 2 x 2 block out\n"
                       "through the opening in the wall."));
    // Qt's own options (-platform, -display, -reverse, ...) are single-dash
    // words; read letter by letter, "-reverse" would ask for the version.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would add --help-all, which can list Qt's
    // display options only once a display is open.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption userConfig(
        QString::fromLatin1(userConfigOption),
        QStringLiteral("Keep the options in $XDG_CONFIG_HOME/morvask/mv10.cfg (~/.config/morvask/mv10.cfg),\n"
                       "not in mv10.cfg in the current folder."));
    parser.addOption(userConfig);

    // Help and the version are answered before anything opens a display or a
    // file, so they work on a text console and leave nothing behind.
    QStringList given;
    for (int i = 0; i < argc; ++i) {
        given.append(QString::fromLocal8Bit(argv[i]));
    }
    parser.parse(given);
    if (parser.isSet(help) || parser.isSet(version)) {
        // Only so that the usage names the program as it was started.
        const QCoreApplication console(argc, argv);
        if (parser.isSet(help)) {
            Print(stdout, parser.helpText());
        } else {
            Print(stdout, QStringLiteral("morvask %1\n").arg(QCoreApplication::applicationVersion()));
        }
        return 0;
    }

    QApplication app(argc, argv);
    StopOnTerminationSignals(app);
    // Once more without the options the application has taken for itself:
    // whatever is left must be ours.
    if (!parser.parse(QApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString error = parser.errorText().isEmpty()
                                  ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())
                                  : parser.errorText();
        Print(stderr, QStringLiteral("morvask: %1\n\n%2").arg(error, parser.helpText()));
        return 2;
    }
    // Reading the system's font list is the longest single step before the
    // first frame and needs nothing from the window; it runs on the other
    // core while the window is built, which waits for it only at its first
    // text.
    std::jthread fontList([] { QFontDatabase::families(); });
    InstallTranslators(app);
    ChooseOptionsFile(parser.isSet(userConfig) || MORVASK_OPTIONS_IN_CONFIG_HOME);
    // PNG is read by Qt itself, so no image plugin is loaded for the icon;
    // each size is decoded only when the window system asks for it.
    QIcon icon;
    for (const int size : iconSizes) {
        icon.addFile(QStringLiteral(":/morvask/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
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
