/*
 * Tests how the browser is found and how the records page is opened, with fakes for the registry
 * and the shell put in place through TScopedService for the length of a scope. getDefaultBrowser
 * reads the default value of one key and keeps the part before the first comma, cut at an embedded
 * NUL, or gives an empty string when the value is missing or too long. OpenRecordsPage hands the
 * address to the browser first and then to the shell on its own, and a message naming the address
 * appears only when the shell's results say nothing opened it.
 */
#include "records/WebLinks.h"

#include <gtest/gtest.h>

#include "RecordingMessages.h"
#include "platform/Shell.h"
#include "ScopedService.h"
#include "records/RecordsSite.h"

namespace {

// Records every key it is asked for and returns whatever value the test last set, so one instance
// serves all the cases in turn.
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

// Stands in for the desktop shell: it keeps each file and parameter pair it is asked to open, in
// order, so a test can compare the whole sequence of attempts.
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
        // The list must never be empty, because last() is evaluated as the default argument on
        // every call, even when the index is in range.
        return results.value(calls.size() - 1, results.last());
    }
};

// Found by argument-dependent lookup because it sits in the same namespace as TCall, so a failed
// comparison of call lists prints readable pairs instead of raw bytes.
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
    // The length 16 is passed so the embedded NUL stays in the value; the expected result shows
    // the browser is cut at that NUL, before the comma is even looked at.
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
    // Only the first lookup is checked: every case asks for the same key, so the later entries
    // would only repeat it.
    EXPECT_EQ(registry.asked.value(0), "htmlfile\\DefaultIcon");
}

TEST(WebLinks, RecordsPageOpensInTheBrowserOrThroughTheDesktopOrNamesTheAddress)
{
    const QString address = QString::fromLatin1(recordsSiteBase);
    struct TCase {
        QString browser;
        QList<int> results;
        QList<TFakeShell::TCall> calls;
        bool addressShown;
    };
    // Each case lists the shell's results in call order and the exact calls expected; an empty
    // browser skips straight to opening the address itself.
    const TCase cases[] = {
        {"/usr/share/applications/browser.desktop", {ShellOpened}, {{"/usr/share/applications/browser.desktop", address}}, false},
        {"/gone/browser.desktop", {ShellFileNotFound, ShellOpened}, {{"/gone/browser.desktop", address}, {address, ""}}, false},
        {"/usr/bin/browser", {32, 33}, {{"/usr/bin/browser", address}, {address, ""}}, false},
        {"", {ShellOpened}, {{address, ""}}, false},
        // Nothing opened the page: the player is told where it is.
        {"", {ShellNoAssociation}, {{address, ""}}, true},
        {"/gone/browser.desktop", {ShellFileNotFound, ShellNoAssociation}, {{"/gone/browser.desktop", address}, {address, ""}}, true},
    };
    for (const TCase& c : cases) {
        TFakeShell shell;
        shell.results = c.results;
        TRecordingMessages messages;
        {
            // The shell is in place only inside this block, so the checks below run with it
            // removed again.
            const TScopedService<SetShell> useShell(shell);
            OpenRecordsPage(nullptr, c.browser);
        }
        EXPECT_EQ(shell.calls, c.calls) << c.browser.toStdString();
        ASSERT_EQ(messages.messages.size(), c.addressShown ? 1 : 0) << c.browser.toStdString();
        if (c.addressShown) {
            EXPECT_TRUE(messages.messages.front().contains(address)) << messages.messages.front().toStdString();
        }
        // The fallback note goes through ShowMessage, never ShowError, in every case.
        EXPECT_TRUE(messages.errors.isEmpty());
    }
}

TEST(WebLinks, DesktopShellRefusesWhatItCannotStartOrOpen)
{
    struct TCase {
        QString file;
        QString parameters;
        int result;
    };
    const TCase cases[] = {
        {"/nonexistent/morvask/browser", "http://127.0.0.1/", ShellFileNotFound},
        {"/nonexistent/morvask/browser.desktop", "http://127.0.0.1/", ShellFileNotFound},
        // A bare name is not an address: it must not be handed to a handler as one.
        {"morvask-no-such-browser", "http://127.0.0.1/", ShellFileNotFound},
    };
    for (const TCase& c : cases) {
        // Uses the real shell service; each path or name is made up so that nothing is started,
        // and the result must say the file was not found.
        EXPECT_EQ(Shell().Open(nullptr, c.file, c.parameters), c.result) << c.file.toStdString();
    }
}
