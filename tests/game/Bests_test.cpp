/*
 * Checks the bests store, which keeps wins as text lines in one file. Each Add takes a lock file
 * beside that file, writes the full list to NewPath and renames it over the file; Load returns the
 * wins together with the lines it cannot parse. The tests cover wins coming back as kept, unknown
 * lines surviving a rewrite, a failed rename or torn new file leaving the old file in use, an
 * unreadable file never being overwritten, two writers at once losing nothing, and a held lock
 * timing out. The default path, the per-puzzle bests and the duration text are tested alongside.
 */
#include "TestSupport.h"
#include "game/Bests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <atomic>
#include <thread>

namespace {

// A file that cannot be opened reads as "<missing>", which equals no expected content.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ASSERT returns only from this helper, so the test goes on after a failed open.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Wins share one date unless one is given, so puzzle, moves and time tell them apart.
TWin Win(std::int32_t puzzle, std::int32_t moves, std::int64_t ms, const char* date = "2026-03-01T10:20:30")
{
    return {puzzle, moves, ms, QDateTime::fromString(date, Qt::ISODate)};
}

class BestsStoreTest : public ::testing::Test {
protected:
    TTempWorkingDir dir;
    // A folder that does not exist yet, as on a first win.
    QString path = dir.File("data/morvask/bests");
};

} // namespace

TEST_F(BestsStoreTest, WinsComeBackAsTheyWereKeptWithOtherLinesLeftAlone)
{
    TBestsStore store(path);
    // A file that does not exist yet loads as an empty list, not as an error.
    ASSERT_TRUE(store.Load().has_value());
    EXPECT_TRUE(store.Load()->wins.empty());

    const std::vector<TWin> wins = {Win(1, 12, 83'400), Win(10, 140, 3'723'000, "2026-12-31T23:59:59")};
    for (const TWin& win : wins) {
        QString error;
        ASSERT_TRUE(store.Add(win, &error)) << error.toStdString();
    }
    EXPECT_EQ(TBestsStore(path).Load()->wins, wins);
    // After a successful Add no new file is left; it has been renamed over path.
    EXPECT_FALSE(QFile::exists(store.NewPath()));

    // Lines this version does not understand survive the next rewrite.
    QByteArray text = ReadAll(path);
    // Appends a line with a non-numeric field, a line of unknown form and an empty line; the first
    // two come back in otherLines and the empty line is dropped.
    text += "7 x 1 2026-01-01T00:00:00\nfuture-field 1 2 3 4\n\n";
    WriteAll(path, text);
    ASSERT_TRUE(store.Add(Win(2, 31, 1000)));
    const auto list = store.Load();
    ASSERT_TRUE(list.has_value());
    // The two earlier wins plus the one just added.
    EXPECT_EQ(list->wins.size(), 3u);
    EXPECT_EQ(list->otherLines, QStringList({"7 x 1 2026-01-01T00:00:00", "future-field 1 2 3 4"}));
}

TEST_F(BestsStoreTest, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    ASSERT_TRUE(TBestsStore(path).Add(Win(1, 10, 5000)));
    const QByteArray before = ReadAll(path);

    // The program dies just before the rename: look at the disk as it is
    // left, and let the rename never happen.
    QByteArray oldAtCrash;
    QByteArray newAtCrash;
    // The second argument performs the rename, given the new file and the target; this one records
    // both files as they are and reports failure.
    TBestsStore crashing(path, [&](const QString& from, const QString& to) {
        newAtCrash = ReadAll(from);
        oldAtCrash = ReadAll(to);
        return false;
    });
    QString error;
    EXPECT_FALSE(crashing.Add(Win(3, 40, 9000), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(oldAtCrash, before);
    // By the rename the new file already holds the added win as puzzle, moves, milliseconds and
    // date.
    EXPECT_TRUE(newAtCrash.endsWith("3 40 9000 2026-03-01T10:20:30\n")) << newAtCrash.toStdString();
    EXPECT_EQ(ReadAll(path), before);

    // The next start reads the old wins; its next win is kept beside them and
    // the half-done file is used up.
    TBestsStore restarted(path);
    // Load reads only the main file, so the leftover new file goes unread; the next Add writes the
    // new file again with both wins and renames it away.
    EXPECT_EQ(restarted.Load()->wins, std::vector<TWin>{Win(1, 10, 5000)});
    ASSERT_TRUE(restarted.Add(Win(2, 31, 7000)));
    EXPECT_EQ(restarted.Load()->wins, (std::vector<TWin>{Win(1, 10, 5000), Win(2, 31, 7000)}));
    EXPECT_FALSE(QFile::exists(restarted.NewPath()));
}

TEST_F(BestsStoreTest, ATornNewFileFromACrashInMidWriteIsNeverRead)
{
    ASSERT_TRUE(TBestsStore(path).Add(Win(4, 38, 60'000)));
    // A new file cut off mid-line at "5 4", as a crash during the write would leave it.
    WriteAll(TBestsStore(path).NewPath(), "# Morvask wins\n4 38 60000 2026-03-01T10:20:30\n5 4");
    TBestsStore store(path);
    // The torn line never shows up, and the Add that follows replaces the torn file.
    EXPECT_EQ(store.Load()->wins, std::vector<TWin>{Win(4, 38, 60'000)});
    ASSERT_TRUE(store.Add(Win(5, 50, 1)));
    EXPECT_EQ(store.Load()->wins, (std::vector<TWin>{Win(4, 38, 60'000), Win(5, 50, 1)}));
}

TEST_F(BestsStoreTest, AFileThatCannotBeReadIsNotReplacedByOneWin)
{
    // A folder in the file's place cannot be read as a file, even by root.
    ASSERT_TRUE(QDir().mkpath(path));
    TBestsStore store(path);
    QString error;
    EXPECT_FALSE(store.Load(&error).has_value());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // Add fails too, rather than writing a file that holds only the new win, and it leaves no new
    // file behind.
    EXPECT_FALSE(store.Add(Win(1, 10, 1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(QFile::exists(store.NewPath()));
}

TEST_F(BestsStoreTest, GamesWinningAtTheSameTimeLoseNoWin)
{
    // Two threads, each with its own store on the same path, add 20 wins apiece; no Add may fail
    // and all 40 wins must be in the file.
    constexpr int PerGame = 20;
    std::vector<std::thread> games;
    std::atomic<int> failures{0};
    for (int game = 0; game < 2; ++game) {
        games.emplace_back([&, game] {
            TBestsStore store(path);
            for (int i = 0; i < PerGame; ++i) {
                failures += store.Add(Win(game + 1, i + 1, 1000)) ? 0 : 1;
            }
        });
    }
    for (std::thread& game : games) {
        game.join();
    }
    EXPECT_EQ(failures, 0);
    const auto list = TBestsStore(path).Load();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->wins.size(), 2u * PerGame);
}

TEST_F(BestsStoreTest, AGameHoldingTheFileMakesTheOtherWaitThenGiveUp)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Another game holds the same lock file that the store takes.
    QLockFile other(path + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    QElapsedTimer waited;
    waited.start();
    QString error;
    // The third argument is the wait in milliseconds; Add gives up after at least 300 ms with an
    // error naming the other game, and creates no file.
    EXPECT_FALSE(TBestsStore(path, {}, 300).Add(Win(1, 10, 1), &error));
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_TRUE(error.contains("held by another game")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    other.unlock();
    // Once the other game unlocks, the same Add succeeds.
    EXPECT_TRUE(TBestsStore(path).Add(Win(1, 10, 1)));
}

TEST(BestsPath, FollowsAnAbsoluteDataHomeOnly)
{
    // An absolute XDG_DATA_HOME gets morvask/bests appended; an empty or relative value, or none
    // at all, falls back to ~/.local/share. The saved value is put back at the end.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const QString home = QDir::homePath() + "/.local/share/morvask/bests";
    const std::pair<const char*, QString> cases[] = {
        {"/srv/data", "/srv/data/morvask/bests"},
        {"", home},
        {"relative/data", home},
    };
    for (const auto& [value, expected] : cases) {
        qputenv("XDG_DATA_HOME", value);
        EXPECT_EQ(TBestsStore::DefaultPath(), expected) << value;
    }
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(TBestsStore::DefaultPath(), home);
    qputenv("XDG_DATA_HOME", saved);
}

TEST(BestsByPuzzle, FewestAndQuickestComeFromAnyWinOfThePuzzle)
{
    // Puzzle 2's fewest, 31, comes from its 20 s win and its quickest, 8000, from the 35-move win.
    // Puzzles 0 and 11 lie outside 1..10 and are dropped, so puzzle 1 has no bests.
    const std::vector<TWin> wins = {Win(2, 40, 9000), Win(2, 31, 20'000), Win(2, 35, 8000),
                                    Win(10, 91, 1), Win(0, 1, 1), Win(11, 1, 1)};
    // Index i holds puzzle i + 1.
    const auto bests = BestsByPuzzle(wins);
    EXPECT_EQ(bests[1].fewestMoves, 31);
    EXPECT_EQ(bests[1].quickestMilliseconds, 8000);
    EXPECT_EQ(bests[9].fewestMoves, 91);
    for (const std::size_t empty : {0u, 2u, 8u}) {
        EXPECT_FALSE(bests[empty].fewestMoves.has_value()) << empty;
        EXPECT_FALSE(bests[empty].quickestMilliseconds.has_value()) << empty;
    }
}

TEST(FormatDuration, ReadsAsSecondsMinutesOrHours)
{
    // Under a minute shows tenths, cut rather than rounded: 4,567 ms is 4.5 s and 59,999 ms is
    // 59.9 s. From 60,000 ms it is m:ss, and from an hour h:mm:ss, so 3,723,000 ms is 1:02:03.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0.0 s"},       {4'567, "4.5 s"},      {59'999, "59.9 s"},    {60'000, "1:00"},
        {187'000, "3:07"},  {3'599'999, "59:59"},  {3'723'000, "1:02:03"}, {36'000'000, "10:00:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(FormatDuration(ms, QLocale::c()).toStdString(), text) << ms;
    }
}

TEST(FormatDuration, SecondsFollowTheLocale)
{
    // Only the decimal separator follows the locale; the colon forms stay as they are.
    const QLocale german(QLocale::German, QLocale::Germany);
    const std::pair<std::int64_t, const char*> cases[] = {
        {16'789, "16,7 s"}, {59'999, "59,9 s"}, {187'000, "3:07"}, {3'723'000, "1:02:03"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(FormatDuration(ms, german).toStdString(), text) << ms;
    }
}

// A pack puzzle's win goes on a line of its own form, which a reader of the
// four-field lines alone keeps as a line it does not understand; the ten
// puzzles' bests never count it, whatever its moves.
TEST_F(BestsStoreTest, PackPuzzleWinsAreKeptApartFromTheTensLines)
{
    // A pack win has puzzle 0 and carries its pack and name.
    TBestsStore store(path);
    const TWin ten = Win(3, 40, 5'000);
    TWin pack = Win(0, 7, 2'500, "2026-04-05T06:07:08");
    pack.pack = "Hardest positions";
    pack.name = "Blocks of puzzle 3 %";
    TWin faster = pack;
    faster.moves = 5;
    ASSERT_TRUE(store.Add(ten));
    ASSERT_TRUE(store.Add(pack));
    ASSERT_TRUE(store.Add(faster));
    // Pack lines begin with "pack", with the pack and name percent-encoded so spaces and % stay
    // inside their fields: a space becomes %20 and % becomes %25.
    EXPECT_EQ(ReadAll(path), QByteArray("# Morvask wins: puzzle, moves, milliseconds, local date and time\n"
                                        "3 40 5000 2026-03-01T10:20:30\n"
                                        "pack Hardest%20positions Blocks%20of%20puzzle%203%20%25 7 2500 2026-04-05T06:07:08\n"
                                        "pack Hardest%20positions Blocks%20of%20puzzle%203%20%25 5 2500 2026-04-05T06:07:08\n"));
    const auto wins = store.Load()->wins;
    EXPECT_EQ(wins, (std::vector<TWin>{ten, pack, faster}));

    // Only the ten puzzles' lines count here: puzzle 3 has 40 moves, and every other puzzle stays
    // empty despite the pack's 5.
    const auto tens = BestsByPuzzle(wins);
    EXPECT_EQ(tens[2].fewestMoves, 40);
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
        EXPECT_FALSE(tens[i].fewestMoves) << "puzzle " << i + 1;
    }
    // Pack bests are keyed by pack and name; both pack wins share a key, giving fewest 5 and
    // quickest 2,500 ms.
    const auto packs = BestsByPackPuzzle(wins);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs.begin()->first, std::make_pair(pack.pack, pack.name));
    EXPECT_EQ(packs.begin()->second.fewestMoves, 5);
    EXPECT_EQ(packs.begin()->second.quickestMilliseconds, 2'500);
}
