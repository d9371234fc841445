#pragma once
// The player's own wins, kept on this machine: one line per win made without
// a hint or the solution shown, in $XDG_DATA_HOME/morvask/bests.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <vector>

struct TWin {
    TWin() = default;
    TWin(std::int32_t puzzleNumber, std::int32_t moveCount, std::int64_t ms, QDateTime when, QString packTitle = {},
         QString puzzleName = {})
        : puzzle(puzzleNumber), moves(moveCount), milliseconds(ms), date(std::move(when)), pack(std::move(packTitle)),
          name(std::move(puzzleName))
    {
    }

    std::int32_t puzzle = 0;
    std::int32_t moves = 0;
    std::int64_t milliseconds = 0;
    QDateTime date;
    // A pack puzzle's win (puzzle 0): the pack's title and the puzzle's name.
    QString pack;
    QString name;
    bool operator==(const TWin&) const = default;
};

// What the file holds: the wins it understood, and every other line as it
// was, so that a rewrite loses nothing a later version may have put there.
struct TWinList {
    std::vector<TWin> wins;
    QStringList otherLines;
};

class TBestsStore {
public:
    // Puts the finished new file in the old one's place; the default renames.
    using TReplace = std::function<bool(const QString& from, const QString& to)>;

    // lockWait: how long (ms) a win waits for another game to finish writing.
    explicit TBestsStore(QString file, TReplace replaceFile = {}, int lockWait = 5000);

    // $XDG_DATA_HOME/morvask/bests, or ~/.local/share/morvask/bests when the
    // variable is unset or not an absolute path.
    static QString DefaultPath();

    const QString& Path() const { return path; }
    // The file the next version is written to before it takes the old one's place.
    QString NewPath() const { return path + ".new"; }

    // No file yet is an empty list. A file that is there but cannot be read
    // gives nothing, with the reason in error.
    std::optional<TWinList> Load(QString* error = nullptr) const;

    // Adds the win to what the file holds now, with the file locked against
    // other games. The old file stays whole until the new one is complete on
    // the disk; a crash at any point leaves one or the other. False, with the
    // reason, when the win could not be kept.
    bool Add(const TWin& win, QString* error = nullptr);

private:
    QString path;
    TReplace replace;
    int lockWaitMs;
};

struct TPuzzleBest {
    std::optional<std::int32_t> fewestMoves;
    std::optional<std::int64_t> quickestMilliseconds;
};

// The fewest moves and the quickest time of every puzzle 1..10 (index 0 is
// puzzle 1); wins of other puzzle numbers are left out.
std::array<TPuzzleBest, 10> BestsByPuzzle(const std::vector<TWin>& wins);

// The fewest moves and the quickest time of every pack puzzle won, by pack
// title and puzzle name.
std::map<std::pair<QString, QString>, TPuzzleBest> BestsByPackPuzzle(const std::vector<TWin>& wins);

// A time taken as the player reads it: "42.3 s", "3:07", "1:02:03".
QString FormatDuration(std::int64_t milliseconds, const QLocale& locale = QLocale());
