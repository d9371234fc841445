// Arbitrary contents of the options file, read at start-up and written back.
// A full record is read as two little-endian integers and the file is left
// alone; a short one is reported once as read beyond its end and gives the
// defaults; writing always leaves exactly the one record behind.

#include "platform/Messages.h"
#include "settings/OptionsFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class TRecordingMessages final : public IMessages {
public:
    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }

    QStringList messages;
    QStringList errors;
};

TRecordingMessages* recorder = nullptr;
QTemporaryDir* folder = nullptr;

// The options file is named relative to the working directory, and the fuzzer
// names its corpus and artifacts relative to it too: the temporary folder is
// the working directory only while one input runs.
class TInFolder {
public:
    TInFolder() : previous(QDir::currentPath())
    {
        if (!QDir::setCurrent(folder->path())) {
            std::abort();
        }
    }
    ~TInFolder() { QDir::setCurrent(previous); }
    TInFolder(const TInFolder&) = delete;
    TInFolder& operator=(const TInFolder&) = delete;

private:
    QString previous;
};

QByteArray ReadBack()
{
    QFile file(QString::fromLatin1(optionsFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        std::abort();
    }
    return file.readAll();
}

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QTemporaryDir scratch;
    folder = &scratch;
    if (!folder->isValid()) {
        std::abort();
    }
    recorder = new TRecordingMessages;
    SetMessages(recorder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TInFolder inFolder;
    {
        QFile file(QString::fromLatin1(optionsFileName));
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Require(file.write(contents) == contents.size());
    }
    recorder->messages.clear();
    recorder->errors.clear();

    TOptions options{0x5a5a5a5a, -0x5a5a5a5a};
    const bool read = ReadConfigOptionsFromFile(options, nullptr);
    Require(recorder->messages.isEmpty());
    if (size >= 8) {
        Require(read);
        Require(recorder->errors.isEmpty());
        Require(options.blockStyle == qFromLittleEndian<std::int32_t>(data));
        Require(options.soundOff == qFromLittleEndian<std::int32_t>(data + 4));
    } else {
        Require(!read);
        Require(recorder->errors == QStringList{QStringLiteral("Read beyond end of file.")});
        Require(options.blockStyle == 0 && options.soundOff == 0);
    }
    // Reading never changes the file, whatever it held.
    Require(ReadBack() == contents);

    recorder->errors.clear();
    Require(WriteConfigOptionsToFile(options, nullptr));
    Require(recorder->errors.isEmpty());
    QByteArray expected(8, '\0');
    qToLittleEndian<std::int32_t>(options.blockStyle, expected.data());
    qToLittleEndian<std::int32_t>(options.soundOff, expected.data() + 4);
    Require(ReadBack() == expected);
    return 0;
}
