// The records page links against the desktop's real browser registration and
// launcher: a temporary XDG setup whose http default is a desktop entry that
// starts a wrapper script through env, and one with no browser at all.
//
// The desktop library reads the XDG folders once per process, so each setup
// runs in a process of its own (a death test that re-runs this program).

#include "GameTestSupport.h"
#include "RecordingMessages.h"
#include "WindowTestSupport.h"
#include "about/About.h"
#include "records/RecordsSite.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

namespace {

struct TXdgSetup {
    QTemporaryDir root;
    QString log;

    // Points every XDG folder into root; with httpDefault, an entry that
    // starts a wrapper through env is the http handler.
    explicit TXdgSetup(bool httpDefault)
    {
        const QString data = root.filePath("data");
        const QString config = root.filePath("config");
        QDir().mkpath(data + "/applications");
        QDir().mkpath(config);
        QDir().mkpath(root.filePath("none"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath("none")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath("none")));
        // No session bus: the launcher must not try to start one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root.filePath("no-bus")));
        log = root.filePath("opened.log");
        if (!httpDefault) {
            return;
        }
        const QString wrapper = root.filePath("browser wrapper");
        Write(wrapper, "#!/bin/sh\nprintf '%s %s\\n' \"$MORVASK_WRAPPED\" \"$*\" >> '" + log.toUtf8() + "'\n");
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write(data + "/applications/x-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Wrapped Browser\n"
              "Exec=env MORVASK_WRAPPED=yes \"" + wrapper.toUtf8() + "\" %u\n"
              "MimeType=x-scheme-handler/http;text/html;\n");
        Write(config + "/mimeapps.list", "[Default Applications]\nx-scheme-handler/http=x-browser.desktop\n");
    }

    static void Write(const QString& name, const QByteArray& content)
    {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(content);
        }
    }

    // The lines the wrapper wrote once there are at least count, or what is
    // there after ten seconds (a busy machine may be slow to start it).
    QStringList Opened(qsizetype count) const
    {
        const QDeadlineTimer deadline(10000);
        QStringList lines;
        do {
            QApplication::processEvents();
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
            }
            if (lines.size() >= count) {
                break;
            }
            QThread::msleep(10);
        } while (!deadline.hasExpired());
        return lines;
    }
};

// Ends the child process of a death test: 0 when nothing went wrong, else the
// complaint on stderr, which the parent shows.
[[noreturn]] void Finish(const QStringList& faults)
{
    std::fputs(faults.join(u'\n').toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

void ClickVisitOurWebSite(TForm1& form)
{
    WhenModal<TAboutBox>([](TAboutBox& box) {
        box.SpeedButton1->click();
        box.btOK->click();
    });
    form.btAbout->click();
}

void BrowserFromMimeappsOpensTheAddress()
{
    TXdgSetup xdg(true);
    TTempWorkingDir workingDir;
    TRecordingMessages messages;
    TRecordingSound sound;
    SetSound(&sound);
    const QString address = QString::fromLatin1(recordsSiteBase);
    const QString expected = "yes " + address;
    QStringList faults;

    TForm1 form;
    form.show();
    form.btInternet->click();
    QStringList opened = xdg.Opened(1);
    if (opened != QStringList{expected}) {
        faults << "crown: the wrapper got [" + opened.join(" | ") + "], expected [" + expected + "]";
    }
    if (!form.defaultBrowser.endsWith("/applications/x-browser.desktop")) {
        faults << "browser looked up as \"" + form.defaultBrowser + "\"";
    }
    ClickVisitOurWebSite(form);
    opened = xdg.Opened(2);
    if (opened != QStringList{expected, expected}) {
        faults << "About box: the wrapper got [" + opened.join(" | ") + "]";
    }
    if (!messages.messages.isEmpty()) {
        faults << "a message was shown: " + messages.messages.join(" | ");
    }
    Finish(faults);
}

void NoBrowserNamesTheAddress()
{
    TXdgSetup xdg(false);
    TTempWorkingDir workingDir;
    TRecordingMessages messages;
    TRecordingSound sound;
    SetSound(&sound);
    const QString address = QString::fromLatin1(recordsSiteBase);
    QStringList faults;

    TForm1 form;
    form.show();
    form.btInternet->click();
    ClickVisitOurWebSite(form);
    if (!form.defaultBrowser.isEmpty()) {
        faults << "a browser was found: " + form.defaultBrowser;
    }
    if (messages.messages.size() != 2) {
        faults << QString("%1 messages for two clicks").arg(messages.messages.size());
    }
    for (const QString& text : messages.messages) {
        if (!text.contains(address)) {
            faults << "the message does not name the address: " + text;
        }
    }
    Finish(faults);
}

class DesktopBrowserTest : public ::testing::Test {
protected:
    // Each setup in a freshly started copy of this program.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DesktopBrowserTest, CrownAndAboutLinkStartTheHttpDefaultThroughItsDesktopEntry)
{
    EXPECT_EXIT(BrowserFromMimeappsOpensTheAddress(), ::testing::ExitedWithCode(0), "");
}

TEST_F(DesktopBrowserTest, WithoutAnyBrowserAMessageNamesTheAddress)
{
    EXPECT_EXIT(NoBrowserNamesTheAddress(), ::testing::ExitedWithCode(0), "");
}

} // namespace
