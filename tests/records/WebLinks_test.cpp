#include "records/WebLinks.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "ScopedService.h"
#include "records/RecordsSite.h"

namespace {

class TFakeRegistry final : public IRegistry {
public:
    std::optional<QByteArray> value;
    QStringList asked;
    std::optional<QByteArray> QueryDefaultValue(const QString& key) override
    {
        asked.append(key);
        return value;
    }
};

class TFakeShell final : public IShell {
public:
    struct TCall {
        QString file;
        QString parameters;
        bool operator==(const TCall&) const = default;
    };
    // Results handed out in order; the last one repeats.
    QList<int> results{ShellOpened};
    QList<TCall> calls;
    int Open(QWidget*, const QString& file, const QString& parameters) override
    {
        calls.append({file, parameters});
        return results.value(calls.size() - 1, results.last());
    }
};

void PrintTo(const TFakeShell::TCall& call, std::ostream* out)
{
    *out << "(" << call.file.toStdString() << ", " << call.parameters.toStdString() << ")";
}

} // namespace

TEST(WebLinks, BrowserIsTheProgramPartOfTheIconLocation)
{
    struct TCase {
        std::optional<QByteArray> value;
        QString browser;
    };
    const TCase cases[] = {
        {QByteArray("C:\\PROGRA~1\\Browser\\browser.exe,1"), "C:\\PROGRA~1\\Browser\\browser.exe"},
        {QByteArray("/usr/bin/firefox,0,extra"), "/usr/bin/firefox"},
        {QByteArray("/usr/bin/firefox"), "/usr/bin/firefox"},
        {QByteArray(",1"), ""},
        {QByteArray("/opt/web\0,hidden", 16), "/opt/web"},
        {std::nullopt, ""},
        // 255 characters and the terminator fill the buffer; one more does not fit.
        {QByteArray(255, 'p'), QString(255, u'p')},
        {QByteArray(256, 'p'), ""},
    };
    TFakeRegistry registry;
    const TScopedService<SetRegistry> useRegistry(registry);
    for (const TCase& c : cases) {
        registry.value = c.value;
        EXPECT_EQ(getDefaultBrowser(), c.browser) << (c.value ? c.value->toStdString() : "no key");
    }
    EXPECT_EQ(registry.asked.value(0), "htmlfile\\DefaultIcon");
}

TEST(WebLinks, RecordsPageOpensInTheBrowserOrThroughTheDesktop)
{
    const QString address = QString::fromLatin1(recordsSiteBase);
    struct TCase {
        QString browser;
        QList<int> results;
        QList<TFakeShell::TCall> calls;
    };
    const TCase cases[] = {
        {"/usr/bin/browser", {ShellOpened}, {{"/usr/bin/browser", address}}},
        {"/gone/browser", {ShellFileNotFound, ShellOpened}, {{"/gone/browser", address}, {address, ""}}},
        {"/usr/bin/browser", {32, 33}, {{"/usr/bin/browser", address}, {address, ""}}},
        {"", {ShellOpened}, {{address, ""}}},
        // The last request is not looked at: it fails silently.
        {"", {ShellNoAssociation}, {{address, ""}}},
    };
    for (const TCase& c : cases) {
        TFakeShell shell;
        shell.results = c.results;
        {
            const TScopedService<SetShell> useShell(shell);
            OpenRecordsPage(nullptr, c.browser);
        }
        EXPECT_EQ(shell.calls, c.calls) << c.browser.toStdString();
    }
}

TEST(WebLinks, DesktopShellReportsAProgramThatCannotStart)
{
    EXPECT_EQ(Shell().Open(nullptr, "/nonexistent/morvask/browser", "http://127.0.0.1/"), ShellFileNotFound);
}

TEST(WebLinks, ProgramOfADesktopEntry)
{
    struct TCase {
        const char* content;
        QString program;
    };
    const QString shell = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(shell.isEmpty());
    const TCase cases[] = {
        {"[Desktop Entry]\nName=Browser\nExec=/usr/bin/browser %u\n", "/usr/bin/browser"},
        {"[Desktop Entry]\nExec = \"/opt/My Browser/run\" --new-window %U\n", "/opt/My Browser/run"},
        {"[Desktop Entry]\nExec=sh -c true\n", shell},
        {"[Desktop Action new]\nExec=/usr/bin/other\n[Desktop Entry]\nExecutable=x\nExec=/usr/bin/main\n",
         "/usr/bin/main"},
        {"[Desktop Entry]\nName=No command\n", ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const TCase& c : cases) {
        QFile file(dir.filePath("browser.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(DesktopEntryProgram(file.fileName()), c.program) << c.content;
    }
    EXPECT_EQ(DesktopEntryProgram(dir.filePath("missing.desktop")), "");
}
