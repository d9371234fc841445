// Arbitrary contents of the options file, read at start-up and written back.
// A full record is read as two little-endian integers and the file is left
// alone; a short one is reported once as read beyond its end and gives the
// defaults; writing always leaves exactly the one record behind; every file
// opened is closed once.
//
// The files live in memory behind the platform's file service, so an input
// costs no system calls and the fuzzer can try many thousands a second.

#include "platform/FileIO.h"
#include "platform/Messages.h"
#include "settings/OptionsFile.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

class TRecordingMessages final : public IMessages {
public:
    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }

    QStringList messages;
    QStringList errors;
};

// Files as byte arrays, with the system's semantics for what the options code
// uses: open an existing file or create one anew, exact reads and writes from
// a position that moves on, close.
class TMemoryFileSystem final : public IFileSystem {
public:
    std::map<QString, QByteArray> files;

    int Open(const QString& name, TOpenMode mode, int& handle) override
    {
        if (mode == TOpenMode::Existing && files.find(name) == files.end()) {
            return ioFileNotFound;
        }
        if (mode == TOpenMode::Create) {
            files[name].clear();
        }
        handle = nextHandle++;
        open[handle] = TOpenFile{name, 0};
        return ioOk;
    }

    int Read(int handle, std::span<std::byte> buffer) override
    {
        TOpenFile& file = Opened(handle);
        const QByteArray& bytes = files[file.name];
        const auto wanted = static_cast<qsizetype>(buffer.size());
        const qsizetype n = std::clamp<qsizetype>(bytes.size() - file.position, 0, wanted);
        std::memcpy(buffer.data(), bytes.constData() + file.position, static_cast<std::size_t>(n));
        file.position += n;
        return n < wanted ? ioReadBeyondEnd : ioOk;
    }

    int Write(int handle, std::span<const std::byte> buffer) override
    {
        TOpenFile& file = Opened(handle);
        QByteArray& bytes = files[file.name];
        const auto size = static_cast<qsizetype>(buffer.size());
        if (bytes.size() < file.position + size) {
            bytes.resize(file.position + size);
        }
        std::memcpy(bytes.data() + file.position, buffer.data(), buffer.size());
        file.position += size;
        return ioOk;
    }

    int Close(int handle) override
    {
        Opened(handle);
        open.erase(handle);
        return ioOk;
    }

    bool AllClosed() const { return open.empty(); }

private:
    struct TOpenFile {
        QString name;
        qsizetype position = 0;
    };

    // A handle that is not open (closed twice, or never opened) would be
    // someone else's file on a real system.
    TOpenFile& Opened(int handle)
    {
        const auto it = open.find(handle);
        if (it == open.end()) {
            std::abort();
        }
        return it->second;
    }

    std::map<int, TOpenFile> open;
    int nextHandle = 3;
};

TRecordingMessages* recorder = nullptr;
TMemoryFileSystem* fileSystem = nullptr;

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

QByteArray& OptionsFile()
{
    return fileSystem->files[QString::fromLatin1(optionsFileName)];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    recorder = new TRecordingMessages;
    SetMessages(recorder);
    fileSystem = new TMemoryFileSystem;
    SetFileSystem(fileSystem);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fileSystem->files.clear();
    OptionsFile() = contents;
    recorder->messages.clear();
    recorder->errors.clear();

    TOptions options{0x5a5a5a5a, -0x5a5a5a5a};
    const bool read = ReadConfigOptionsFromFile(options, nullptr);
    Require(recorder->messages.isEmpty());
    Require(fileSystem->AllClosed());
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
    Require(OptionsFile() == contents);
    Require(fileSystem->files.size() == 1);

    recorder->errors.clear();
    Require(WriteConfigOptionsToFile(options, nullptr));
    Require(recorder->errors.isEmpty());
    Require(fileSystem->AllClosed());
    QByteArray expected(8, '\0');
    qToLittleEndian<std::int32_t>(options.blockStyle, expected.data());
    qToLittleEndian<std::int32_t>(options.soundOff, expected.data() + 4);
    Require(OptionsFile() == expected);
    return 0;
}
