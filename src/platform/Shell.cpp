#include "platform/Shell.h"
#include "platform/Replaceable.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace {

// The first line of output of a desktop query tool, or empty when it is missing
// or says nothing.
QString AskDesktop(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(3000) || !process.waitForFinished(3000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// The class registration has no counterpart here; the only key the program
// reads, the icon of the HTML document class, names the browser's program, and
// that is what the desktop's choice of web browser gives.
class TDesktopRegistry final : public IRegistry {
public:
    std::optional<QByteArray> QueryDefaultValue(const QString& key) override
    {
        if (key.compare(QStringLiteral("htmlfile\\DefaultIcon"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        QString entry = AskDesktop(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
        if (entry.isEmpty()) {
            entry = AskDesktop(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
        }
        if (entry.isEmpty()) {
            return std::nullopt;
        }
        const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
        const QString program = file.isEmpty() ? QString() : DesktopEntryProgram(file);
        if (program.isEmpty()) {
            return std::nullopt;
        }
        return program.toLocal8Bit() + ",0";
    }
};

class TDesktopShell final : public IShell {
public:
    int Open(QWidget* /*parent*/, const QString& file, const QString& parameters) override
    {
        const QFileInfo info(file);
        if (info.isFile() && info.isExecutable()) {
            return QProcess::startDetached(file, QProcess::splitCommand(parameters)) ? ShellOpened : ShellFileNotFound;
        }
        QUrl url;
        if (info.isAbsolute()) {
            if (!info.exists()) {
                return ShellFileNotFound;
            }
            url = QUrl::fromLocalFile(file);
        } else {
            url = QUrl(file);
        }
        return url.isValid() && QDesktopServices::openUrl(url) ? ShellOpened : ShellNoAssociation;
    }
};

TDesktopRegistry desktopRegistry;
TDesktopShell desktopShell;
TReplaceable<IRegistry> registryService(desktopRegistry);
TReplaceable<IShell> shellService(desktopShell);

} // namespace

IRegistry& Registry()
{
    return registryService.Get();
}

IRegistry* SetRegistry(IRegistry* registry)
{
    return registryService.Set(registry);
}

IShell& Shell()
{
    return shellService.Get();
}

IShell* SetShell(IShell* shell)
{
    return shellService.Set(shell);
}

QString DesktopEntryProgram(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec"))) {
            continue;
        }
        const QString key = line.section(u'=', 0, 0).trimmed();
        if (key != QLatin1String("Exec")) {
            continue;
        }
        QString program = QProcess::splitCommand(line.section(u'=', 1)).value(0);
        if (program.isEmpty() || QFileInfo(program).isAbsolute()) {
            return program;
        }
        const QString found = QStandardPaths::findExecutable(program);
        return found.isEmpty() ? program : found;
    }
    return {};
}
