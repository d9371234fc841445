/*
 * Turns errno values into the program's own I/O codes and their translated texts, and performs
 * opens, whole-buffer reads and writes and closes through a replaceable file system that starts on
 * POSIX calls. TRecordFile keeps one descriptor, -1 after Close, and sends each call to the file
 * system current at that moment; Reset or Rewrite opens it before Read or Write.
 */
#include "platform/FileIO.h"
#include "platform/Replaceable.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

QString IOErrorText(int code)
{
    switch (code) {
    case ioFileNotFound:
        return QCoreApplication::translate("TRecordFile", "File not found");
    case ioInvalidFilename:
        return QCoreApplication::translate("TRecordFile", "Invalid filename");
    case ioTooManyOpenFiles:
        return QCoreApplication::translate("TRecordFile", "Too many open files");
    case ioAccessDenied:
        return QCoreApplication::translate("TRecordFile", "File access denied");
    case ioReadBeyondEnd:
        return QCoreApplication::translate("TRecordFile", "Read beyond end of file");
    case ioDiskFull:
        return QCoreApplication::translate("TRecordFile", "Disk full");
    default:
        // Any other code, including a system error offset by ioSystemErrorBase, is shown with its
        // number.
        return QCoreApplication::translate("TRecordFile", "I/O error %1").arg(code);
    }
}

int IOErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ioOk;
    case ENOENT:
        return ioFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return ioInvalidFilename;
    case EMFILE:
    case ENFILE:
        return ioTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ioAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ioDiskFull;
    default:
        // Unlisted errno values keep their value, offset by ioSystemErrorBase.
        return ioSystemErrorBase + error;
    }
}

void ShowIOError(QWidget* parent, int code)
{
    // The full stop is appended here, so the texts above carry none.
    Messages().ShowError(parent, IOErrorText(code) + QLatin1Char('.'));
}

namespace {

// Repeats a read or write until size bytes have passed; a call that moves
// nothing ends it with shortCode.
template <typename TStep>
int Transfer(std::size_t size, int shortCode, TStep step)
{
    // An empty buffer returns ioOk without any system call.
    std::size_t done = 0;
    while (done < size) {
        // errno is read right after the failed call, before anything can overwrite it; an
        // interrupted call is retried without counting progress.
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return IOErrorFromErrno(errno);
        }
        // For a read this is end of file before the record is complete, hence ioReadBeyondEnd; for
        // a write it gives ioDiskFull.
        if (n == 0) {
            return shortCode;
        }
        done += static_cast<std::size_t>(n);
    }
    return ioOk;
}

class TPosixFileSystem final : public IFileSystem {
public:
    int Open(const QString& name, TOpenMode mode, int& handle) override
    {
        const QByteArray path = QFile::encodeName(name);
        // An empty encoded name is rejected before any system call is made.
        if (path.isEmpty()) {
            return ioInvalidFilename;
        }
        // O_CLOEXEC keeps the descriptor from passing into programs started by exec.
        int flags = O_RDWR | O_CLOEXEC;
        if (mode == TOpenMode::Create) {
            flags |= O_CREAT | O_TRUNC;
        }
        int fd;
        do {
            // The mode 0666 is reduced by the process umask; an interrupted open is retried.
            fd = ::open(path.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return IOErrorFromErrno(errno);
        }
        // handle is written only on success, so the caller's value survives a failure.
        handle = fd;
        return ioOk;
    }

    int Read(int handle, std::span<std::byte> buffer) override
    {
        return Transfer(buffer.size(), ioReadBeyondEnd, [&](std::size_t done) {
            return ::read(handle, buffer.data() + done, buffer.size() - done);
        });
    }

    int Write(int handle, std::span<const std::byte> buffer) override
    {
        return Transfer(buffer.size(), ioDiskFull, [&](std::size_t done) {
            return ::write(handle, buffer.data() + done, buffer.size() - done);
        });
    }

    int Close(int handle) override
    {
        // After EINTR the descriptor is already released on Linux; retrying could
        // close a descriptor another part of the program has just been given.
        if (::close(handle) != 0 && errno != EINTR) {
            return IOErrorFromErrno(errno);
        }
        return ioOk;
    }
};

TPosixFileSystem posixFileSystem;
TReplaceable<IFileSystem> fileSystemService(posixFileSystem);

} // namespace

IFileSystem& FileSystem()
{
    return fileSystemService.Get();
}

IFileSystem* SetFileSystem(IFileSystem* fileSystem)
{
    return fileSystemService.Set(fileSystem);
}

IFileSystem& SystemFileSystem()
{
    return posixFileSystem;
}

TRecordFile::TRecordFile(QString fileName) : name(std::move(fileName)) {}

TRecordFile::~TRecordFile()
{
    if (IsOpen()) {
        // A close error here has nowhere to go and is dropped.
        FileSystem().Close(handle);
    }
}

int TRecordFile::Open(TOpenMode mode)
{
    // Reopening closes the previous descriptor first so it is not leaked.
    if (IsOpen()) {
        Close();
    }
    int opened = -1;
    const int code = FileSystem().Open(name, mode, opened);
    // A failed open leaves the file closed, since any old descriptor was already released.
    if (code == ioOk) {
        handle = opened;
    }
    return code;
}

int TRecordFile::Reset()
{
    // Opens only a file that exists, without truncating it.
    return Open(TOpenMode::Existing);
}

int TRecordFile::Rewrite()
{
    // Creates the file, or truncates an existing one to zero length.
    return Open(TOpenMode::Create);
}

int TRecordFile::Read(std::span<std::byte> record)
{
    return FileSystem().Read(handle, record);
}

int TRecordFile::Write(std::span<const std::byte> record)
{
    return FileSystem().Write(handle, record);
}

int TRecordFile::Close()
{
    if (!IsOpen()) {
        return ioOk;
    }
    const int code = FileSystem().Close(handle);
    // A failed close still gives the descriptor up; keeping it would close it twice.
    handle = -1;
    return code;
}
