/*
 * Reads and writes the player's options in two files that share one folder. Block style and sound
 * go as an 8-byte record in the options file, packed and unpacked by Encode and Decode. The
 * legible-blocks flag goes to the INI settings file beside it. ChooseOptionsFile sets the path
 * that every later read and write uses, so it must run before them.
 */
#include "settings/OptionsFile.h"

#include "platform/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>
#include <array>

namespace {

// Starts as the bare name, meaning the working directory, until ChooseOptionsFile replaces it.
QString optionsFilePath = QString::fromLatin1(optionsFileName);

using TOptionsRecord = std::array<std::byte, 8>;

// Only two fields go in the record: blockStyle in bytes 0-3 and soundOff in bytes 4-7, low byte
// first, so blockStyle 1 gives 01 00 00 00; legibleBlocks is not stored here.
TOptionsRecord Encode(const TOptions& options)
{
    TOptionsRecord record{};
    qToLittleEndian<std::int32_t>(options.blockStyle, record.data());
    qToLittleEndian<std::int32_t>(options.soundOff, record.data() + 4);
    return record;
}

TOptions Decode(const TOptionsRecord& record)
{
    TOptions options;
    options.blockStyle = qFromLittleEndian<std::int32_t>(record.data());
    options.soundOff = qFromLittleEndian<std::int32_t>(record.data() + 4);
    return options;
}

// Ends an operation: a failure closes the file without a further report and
// shows the first error.
bool Finish(TRecordFile& file, int code, QWidget* errorParent)
{
    if (code == ioOk) {
        // A successful operation can still fail on closing, and that error is then reported as the
        // operation's.
        code = file.Close();
    }
    if (code != ioOk) {
        file.Close();
        ShowIOError(errorParent, code);
        return false;
    }
    return true;
}

const QString legibleBlocksKey = QStringLiteral("Display/LegibleBlocks");

void ReadSettings(TOptions& options)
{
    const QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    options.legibleBlocks = settings.value(legibleBlocksKey, false).toBool();
}

bool WriteSettings(const TOptions& options, QWidget* errorParent)
{
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(legibleBlocksKey, options.legibleBlocks);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        ShowIOError(errorParent, ioAccessDenied);
        return false;
    }
    return true;
}

} // namespace

void ChooseOptionsFile(bool inUserConfig)
{
    if (!inUserConfig) {
        optionsFilePath = QString::fromLatin1(optionsFileName);
        return;
    }
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/morvask");
    // A folder that cannot be made shows up as the file's own error when the
    // options are first read.
    QDir().mkpath(folder);
    optionsFilePath = folder + u'/' + QString::fromLatin1(optionsFileName);
}

QString OptionsFilePath()
{
    return optionsFilePath;
}

QString SettingsFilePath()
{
    // For the bare default name, dir() is ".", so the settings file also lands in the working
    // directory.
    return QFileInfo(optionsFilePath).dir().filePath(QString::fromLatin1(settingsFileName));
}

bool ReadConfigOptionsFromFile(TOptions& options, QWidget* errorParent)
{
    TRecordFile file(optionsFilePath);
    int code = file.Reset();
    if (code == ioOk) {
        TOptionsRecord record{};
        code = file.Read(record);
        if (code == ioOk) {
            options = Decode(record);
        }
    } else {
        // Missing, or not open to writing: start from the defaults and leave a
        // file behind so that the next OK has one to replace.
        options = TOptions{};
        code = file.Rewrite();
        if (code == ioOk) {
            code = file.Write(Encode(options));
        }
    }
    const bool read = Finish(file, code, errorParent);
    // Defaults replace even a record that was decoded before closing failed, so the options never
    // keep values from a file that reported an error.
    if (!read) {
        options = TOptions{};
    }
    ReadSettings(options);
    return read;
}

bool WriteConfigOptionsToFile(const TOptions& options, QWidget* errorParent)
{
    TRecordFile file(optionsFilePath);
    int code = file.Rewrite();
    if (code == ioOk) {
        code = file.Write(Encode(options));
    }
    // The settings file is written only after the record succeeds; a failed record leaves it
    // untouched.
    return Finish(file, code, errorParent) && WriteSettings(options, errorParent);
}
