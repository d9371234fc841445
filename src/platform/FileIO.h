#pragma once
// Typed file input and output: files of fixed-size records, with the
// program's own I/O error codes and the texts shown for them.
//
// Every operation returns 0 on success or one of the codes below. The system's
// error numbers are folded onto them; an error number without a code of its
// own is reported as ioSystemErrorBase + errno, so it can never be mistaken
// for one of the program's codes.

#include <QString>
#include <cstddef>
#include <span>

class QWidget;

enum : int {
    ioOk = 0,
    ioFileNotFound = 2,
    ioInvalidFilename = 3,
    ioTooManyOpenFiles = 4,
    ioAccessDenied = 5,
    ioReadBeyondEnd = 100,
    ioDiskFull = 101,
    ioSystemErrorBase = 1000,
};

// The text for an I/O error code, without a closing full stop.
QString IOErrorText(int code);
// The code for a system error number met while opening, reading or writing.
int IOErrorFromErrno(int error);
// Shows the code's text followed by a full stop in the general error box.
void ShowIOError(QWidget* parent, int code);

enum class TOpenMode {
    Existing, // an existing file, for reading and writing
    Create,   // a file created anew (any old one emptied), for reading and writing
};

// The raw file operations, replaceable so that tests can inject failures the
// real system will not produce on demand.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    virtual int Open(const QString& name, TOpenMode mode, int& handle) = 0;
    // Reads exactly buffer.size() bytes; fewer is ioReadBeyondEnd.
    virtual int Read(int handle, std::span<std::byte> buffer) = 0;
    // Writes exactly buffer.size() bytes; fewer is ioDiskFull.
    virtual int Write(int handle, std::span<const std::byte> buffer) = 0;
    virtual int Close(int handle) = 0;
};

// The service in use; the operating system's unless a test put another in place.
IFileSystem& FileSystem();
// Replaces the service (nullptr puts the real one back). Returns the previous one.
IFileSystem* SetFileSystem(IFileSystem* fileSystem);
// The operating system's files, for replacements that pass most calls on.
IFileSystem& SystemFileSystem();

// One file of records. A file still open when the object goes away is closed
// without a report: that only happens on a path that has already failed.
class TRecordFile {
public:
    explicit TRecordFile(QString name);
    ~TRecordFile();
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    int Reset();   // opens the existing file
    int Rewrite(); // creates the file anew
    int Read(std::span<std::byte> record);
    int Write(std::span<const std::byte> record);
    int Close();
    bool IsOpen() const { return handle >= 0; }

private:
    int Open(TOpenMode mode);

    QString name;
    int handle = -1;
};
