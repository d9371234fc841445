// A record travels from the game to the records server: the game's own HTTP
// client, and the whole way from a win through the win dialog.

#include "GameTestSupport.h"
#include "WindowTestSupport.h"
#include "ServerProcess.h"
#include "platform/Clock.h"
#include "recordcode/RecordCode.h"
#include "records/HttpClient.h"
#include "records/WinMsg.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <httplib.h>

namespace {

class EndToEndTest : public ::testing::Test {
protected:
    // Starts a records server for each test, with its database and log inside the test's temporary
    // folder, so no test sees another's records; submitAddress is that server's submit page on its
    // own port.
    void SetUp() override
    {
        // Without a valid temporary folder the server would have no place for its database or log,
        // so the test stops here.
        ASSERT_TRUE(folder.isValid());
        server = std::make_unique<TServerProcess>(MORVASK_RECORDS_SERVER, folder.filePath("records.sqlite").toStdString(),
                                                  folder.filePath("server.log").toStdString());
        submitAddress = QString("http://127.0.0.1:%1/morvask/submit.php").arg(server->Port());
    }

    // Fetches a page from the test's server; a failed request or any status but 200 gives "<no
    // answer>", which then fails the find checks instead of crashing them.
    std::string Get(const std::string& path)
    {
        httplib::Client client("127.0.0.1", server->Port());
        const auto answer = client.Get(path);
        return answer && answer->status == 200 ? answer->body : std::string("<no answer>");
    }

    QTemporaryDir folder;
    std::unique_ptr<TServerProcess> server;
    QString submitAddress;
};

TEST_F(EndToEndTest, TheGamesClientStoresARecord)
{
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
    // The code is computed from the stamp, puzzle 3 and 57 moves; code + 1 further down is the
    // same record with a code that does not match.
    const std::int32_t code = RecordCode(stamp.toStdString(), 3, 57);
    QByteArray body = RecordQuery("Ann & Bo", 3, 57, stamp, code);
    QBuffer stream(&body);
    stream.open(QIODevice::ReadOnly);
    THttpClient client;
    client.URL = submitAddress;
    client.SetSendStream(&stream);
    client.PostAndWait();
    EXPECT_FALSE(client.ConnectionFailed());
    EXPECT_EQ(client.StatusCode(), 200);

    const std::string json = Get("/morvask/records.json");
    EXPECT_NE(json.find(R"("name":"Ann \u0026 Bo","moves":57)"), std::string::npos) << json;
    EXPECT_NE(Get("/morvask/").find("Ann &amp; Bo"), std::string::npos);

    // A forged code is refused, and the client reports that answer faithfully.
    body = RecordQuery("Mallory", 3, 57, stamp, code + 1);
    // body now holds the forged query; a new buffer is opened over it and handed to the same
    // client.
    QBuffer forged(&body);
    forged.open(QIODevice::ReadOnly);
    client.SetSendStream(&forged);
    client.PostAndWait();
    // The server's 400 is what the client reports, and nothing named Mallory reaches the records.
    EXPECT_EQ(client.StatusCode(), 400);
    EXPECT_EQ(Get("/morvask/records.json").find("Mallory"), std::string::npos);
}

TEST_F(EndToEndTest, AWinSubmittedFromTheWinDialogShowsOnTheRankingPage)
{
    // The working folder, fake registry and recording sound are in place for the whole test, so
    // the form reads and writes none of the real ones.
    TTempWorkingDir workingDir;
    TRecordingMessages messages;
    TFakeRegistry registry;
    const TScopedService<SetRegistry> useRegistry(registry);
    TRecordingSound sound;
    const TScopedService<SetSound> useSound(sound);

    {
        TForm1 form;
        form.show();
        QApplication::processEvents();
        bool closedAfterSending = false;
        // WhenModal hands the win dialog to this callback when it opens: it aims the dialog at the
        // test server, types a name with spaces and markup around it, confirms, and notes whether
        // the dialog has closed by then.
        WhenModal<TWinMessage>([&](TWinMessage& dialog) {
            dialog.submitAddress = submitAddress;
            dialog.Edit1->setText("  Zoë <script>  ");
            dialog.btConfirm->click();
            closedAfterSending = !dialog.isVisible();
        });
        TMouse mouse(form.PaintBox1);
        for (const TMove& move : SolvePuzzle(*form.puzzles, 1)) {
            const TBlock* block = FindBlock(form, move.Letter);
            ASSERT_NE(block, nullptr);
            // Each move is a drag from the block's centre by Distance × CellSize along its
            // direction; for 'L' with distance 2 the pointer goes −2 × CellSize in x and 0 in y.
            const std::int32_t x = (block->Left + block->Right) / 2;
            const std::int32_t y = (block->Top + block->Bottom) / 2;
            const std::int32_t d = move.Distance * CellSize;
            const std::int32_t dx = move.Direction == 'L' ? -d : move.Direction == 'R' ? d : 0;
            const std::int32_t dy = move.Direction == 'U' ? -d : move.Direction == 'D' ? d : 0;
            mouse.Press(x, y);
            mouse.Move(x + dx, y + dy);
            mouse.Release(x + dx, y + dy);
        }
        EXPECT_TRUE(form.solved());
        EXPECT_TRUE(closedAfterSending);
    }
    // The only message the win produced is the confirmation that the record was sent.
    EXPECT_EQ(messages.messages,
              QStringList{"Your record has been sent to the server.\r\n"
                          "You may wish to visit our web site to check out your ranking."});

    const std::string page = Get("/morvask/");
    EXPECT_NE(page.find("Zoë &lt;script&gt;"), std::string::npos) << page;
    const std::string json = Get("/morvask/records.json");
    EXPECT_NE(json.find(R"("name":"Zoë \u003cscript\u003e","moves":10)"), std::string::npos) << json;
}

} // namespace
