#include "game/Bests.h"

#include "platform/Translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* Heading = "# Morvask wins: puzzle, moves, milliseconds, local date and time";
const QString DateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

bool RenameFile(const QString& from, const QString& to)
{
    // rename() swaps the name over in one step: a reader sees the old file or
    // the new one, never a mixture.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Without this the rename itself may be lost in a power cut, bringing back
// the old file after the new one's data was already counted on.
void SyncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A pack puzzle's win is a line of six fields, "pack TITLE NAME moves
// milliseconds date" with the names percent-encoded: a reader that knows
// only the four-field lines of the ten puzzles keeps it as a line it does
// not understand.
constexpr const char* PackMark = "pack";

QString Encode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString Decode(const QString& field)
{
    return QUrl::fromPercentEncoding(field.toLatin1());
}

std::optional<TWin> ParseWin(const QString& line)
{
    QStringList fields = line.split(' ', Qt::SkipEmptyParts);
    TWin win;
    bool puzzleOk = false;
    if (fields.size() == 6 && fields[0] == PackMark) {
        win.pack = Decode(fields[1]);
        win.name = Decode(fields[2]);
        puzzleOk = !win.pack.isEmpty() && !win.name.isEmpty();
        fields = fields.mid(2);
        fields[0] = "0";
    } else if (fields.size() == 4) {
        win.puzzle = fields[0].toInt(&puzzleOk);
    } else {
        return std::nullopt;
    }
    bool movesOk = false;
    bool timeOk = false;
    win.moves = fields[1].toInt(&movesOk);
    win.milliseconds = fields[2].toLongLong(&timeOk);
    win.date = QDateTime::fromString(fields[3], DateFormat);
    if (!puzzleOk || !movesOk || !timeOk || !win.date.isValid() || win.moves < 1 || win.milliseconds < 0) {
        return std::nullopt;
    }
    return win;
}

QString WinLine(const TWin& win)
{
    const QString rest =
        QString("%1 %2 %3").arg(win.moves).arg(win.milliseconds).arg(win.date.toString(DateFormat));
    if (!win.pack.isEmpty()) {
        return QString("%1 %2 %3 %4").arg(PackMark, Encode(win.pack), Encode(win.name), rest);
    }
    return QString("%1 %2").arg(win.puzzle).arg(rest);
}

void Keep(TPuzzleBest& best, const TWin& win)
{
    if (!best.fewestMoves || win.moves < *best.fewestMoves) {
        best.fewestMoves = win.moves;
    }
    if (!best.quickestMilliseconds || win.milliseconds < *best.quickestMilliseconds) {
        best.quickestMilliseconds = win.milliseconds;
    }
}

void SetError(QString* error, const QString& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

} // namespace

TBestsStore::TBestsStore(QString file, TReplace replaceFile, int lockWait)
    : path(std::move(file)), replace(replaceFile ? std::move(replaceFile) : TReplace(RenameFile)), lockWaitMs(lockWait)
{
}

QString TBestsStore::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + "/.local/share";
    }
    return base + "/morvask/bests";
}

std::optional<TWinList> TBestsStore::Load(QString* error) const
{
    QFile file(path);
    if (!file.exists()) {
        return TWinList{};
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        SetError(error, file.errorString());
        return std::nullopt;
    }
    TWinList list;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) {
            continue;
        }
        if (auto win = ParseWin(line)) {
            list.wins.push_back(*win);
        } else {
            list.otherLines.append(line);
        }
    }
    if (file.error() != QFileDevice::NoError) {
        SetError(error, file.errorString());
        return std::nullopt;
    }
    return list;
}

bool TBestsStore::Add(const TWin& win, QString* error)
{
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory)) {
        SetError(error, QString("cannot create %1").arg(directory));
        return false;
    }
    // Two games winning at once would each write the new file and rename it,
    // and one win would be lost or the second rename would find nothing.
    QLockFile lock(path + ".lock");
    if (!lock.tryLock(lockWaitMs)) {
        SetError(error, QString("%1 is held by another game").arg(path + ".lock"));
        return false;
    }
    // Read first: a file that is there but unreadable must not be replaced
    // by one holding this win alone.
    auto list = Load(error);
    if (!list) {
        return false;
    }
    list->wins.push_back(win);

    QFile next(NewPath());
    if (!next.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        SetError(error, next.errorString());
        return false;
    }
    QByteArray text = QByteArray(Heading) + '\n';
    for (const QString& other : list->otherLines) {
        text += other.toUtf8() + '\n';
    }
    for (const TWin& each : list->wins) {
        text += WinLine(each).toUtf8() + '\n';
    }
    const bool written = next.write(text) == text.size() && next.flush() && ::fsync(next.handle()) == 0;
    const QString writeError = written ? QString() : (next.error() != QFileDevice::NoError ? next.errorString()
                                                                                          : QString(std::strerror(errno)));
    next.close();
    if (!written) {
        SetError(error, writeError);
        QFile::remove(NewPath());
        return false;
    }
    errno = 0;
    if (!replace(NewPath(), path)) {
        SetError(error, QString("cannot rename %1 to %2: %3").arg(NewPath(), path, QString(std::strerror(errno))));
        return false;
    }
    SyncDirectory(directory);
    return true;
}

std::array<TPuzzleBest, 10> BestsByPuzzle(const std::vector<TWin>& wins)
{
    std::array<TPuzzleBest, 10> bests{};
    for (const TWin& win : wins) {
        if (win.puzzle >= 1 && win.puzzle <= 10 && win.pack.isEmpty()) {
            Keep(bests[static_cast<std::size_t>(win.puzzle - 1)], win);
        }
    }
    return bests;
}

std::map<std::pair<QString, QString>, TPuzzleBest> BestsByPackPuzzle(const std::vector<TWin>& wins)
{
    std::map<std::pair<QString, QString>, TPuzzleBest> bests;
    for (const TWin& win : wins) {
        if (!win.pack.isEmpty()) {
            Keep(bests[{win.pack, win.name}], win);
        }
    }
    return bests;
}

QString FormatDuration(std::int64_t milliseconds, const QLocale& locale)
{
    if (milliseconds < 60'000) {
        // Tenths are cut, not rounded, so 59.99 s never reads as a minute.
        const std::int64_t tenths = milliseconds / 100;
        return SecondsText(static_cast<double>(tenths) / 10.0, locale);
    }
    const std::int64_t seconds = milliseconds / 1000;
    const std::int64_t hours = seconds / 3600;
    QString minutesSeconds =
        QString("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QChar('0'));
    if (hours == 0) {
        return minutesSeconds;
    }
    return QString("%1:%2").arg(hours).arg(minutesSeconds.rightJustified(5, '0'));
}
