/*
 * Checks how system errno values become the program's I/O codes and texts, how those texts appear
 * in an error box, and how TRecordFile opens, reads, writes and closes fixed-size records on real
 * files. The RecordFile fixture runs each test in a temporary working directory. Its
 * TFaultyFileSystem injects nothing and only records which handles are open, so each test can
 * check that no handle is left behind.
 */
#include "SettingsTestSupport.h"
#include "TestSupport.h"

#include <array>
#include <cerrno>

namespace {

// One row of the errno table: the system error, the code it must map to and the text shown for
// that code.
struct TErrnoCase {
    int error;
    int code;
    const char* text;
};

TEST(FileIO, SystemErrorsBecomeTheProgramsCodesAndTexts)
{
    const TErrnoCase cases[] = {
        {ENOENT, ioFileNotFound, "File not found"},
        {ENOTDIR, ioInvalidFilename, "Invalid filename"},
        {ENAMETOOLONG, ioInvalidFilename, "Invalid filename"},
        {EINVAL, ioInvalidFilename, "Invalid filename"},
        {EMFILE, ioTooManyOpenFiles, "Too many open files"},
        {ENFILE, ioTooManyOpenFiles, "Too many open files"},
        {EACCES, ioAccessDenied, "File access denied"},
        {EPERM, ioAccessDenied, "File access denied"},
        {EROFS, ioAccessDenied, "File access denied"},
        {EISDIR, ioAccessDenied, "File access denied"},
        {ENOSPC, ioDiskFull, "Disk full"},
        // EIO is 5 on Linux, the same number as the access-denied code: it must
        // not be shown as a permission problem.
        {EIO, ioSystemErrorBase + EIO, "I/O error 1005"},
        {EBADF, ioSystemErrorBase + EBADF, "I/O error 1009"},
    };
    for (const TErrnoCase& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(IOErrorFromErrno(c.error), c.code);
        // The text is looked up from the mapped code rather than from the errno, so both steps are
        // checked together; EIO (5), for example, becomes ioSystemErrorBase + 5 and shows as "I/O
        // error 1005".
        EXPECT_EQ(IOErrorText(IOErrorFromErrno(c.error)), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(IOErrorText(ioReadBeyondEnd), QStringLiteral("Read beyond end of file"));
    // A code with no name of its own is shown as its number: 6 gives "I/O error 6".
    EXPECT_EQ(IOErrorText(6), QStringLiteral("I/O error 6"));
}

TEST(FileIO, ErrorBoxShowsTheTextWithAFullStop)
{
    TRecordingMessages messages;
    ShowIOError(nullptr, ioDiskFull);
    ShowIOError(nullptr, 1234);
    // Each text gets a full stop appended, and a code without a name, such as 1234, comes out as
    // "I/O error 1234.".
    EXPECT_EQ(messages.errors, QStringList({"Disk full.", "I/O error 1234."}));
    EXPECT_TRUE(messages.messages.isEmpty());
}

class RecordFile : public ::testing::Test {
protected:
    TTempWorkingDir dir;
    TFaultyFileSystem files; // nothing injected: only watches the handles
};

TEST_F(RecordFile, ResetFindsOnlyAnExistingFileAndRewriteEmptiesIt)
{
    TRecordFile file(QStringLiteral("data.bin"));
    // Reset opens only an existing file: on a missing one it reports ioFileNotFound, stays closed
    // and, as the next check shows, does not create it.
    EXPECT_EQ(file.Reset(), ioFileNotFound);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(ReadWholeFile(dir.File("data.bin")).has_value());

    WriteWholeFile(dir.File("data.bin"), Bytes({1, 2, 3, 4, 5, 6}));
    // Rewrite truncates the six bytes written above, so after one two-byte record the file holds
    // exactly 9, 8.
    ASSERT_EQ(file.Rewrite(), ioOk);
    const std::array<std::byte, 2> record{std::byte{9}, std::byte{8}};
    EXPECT_EQ(file.Write(record), ioOk);
    EXPECT_EQ(file.Close(), ioOk);
    EXPECT_EQ(ReadWholeFile(dir.File("data.bin")), Bytes({9, 8}));

    ASSERT_EQ(file.Reset(), ioOk);
    std::array<std::byte, 2> back{};
    EXPECT_EQ(file.Read(back), ioOk);
    EXPECT_EQ(back, record);
    // A second record is not there.
    EXPECT_EQ(file.Read(back), ioReadBeyondEnd);
    EXPECT_EQ(file.Close(), ioOk);
    EXPECT_TRUE(files.open.empty());
}

TEST_F(RecordFile, OpeningFailuresOnRealFiles)
{
    ASSERT_TRUE(QDir(dir.Path()).mkdir("folder"));
    struct TCase {
        QString name;
        TOpenMode mode;
        int code;
    };
    // Even in Create mode a missing parent folder gives ioFileNotFound; a folder opened as a file
    // is access denied in both modes; a 300-character name and an empty name are both invalid
    // filenames.
    const TCase cases[] = {
        {QStringLiteral("missing/data.bin"), TOpenMode::Create, ioFileNotFound},
        {QStringLiteral("folder"), TOpenMode::Existing, ioAccessDenied},
        {QStringLiteral("folder"), TOpenMode::Create, ioAccessDenied},
        {QString(300, QLatin1Char('x')), TOpenMode::Create, ioInvalidFilename},
        {QString(), TOpenMode::Create, ioInvalidFilename},
    };
    for (const TCase& c : cases) {
        // Only the first 20 characters go into the trace, so the 300-character name does not flood
        // the output.
        SCOPED_TRACE(c.name.left(20).toStdString());
        TRecordFile file(c.name);
        EXPECT_EQ(c.mode == TOpenMode::Create ? file.Rewrite() : file.Reset(), c.code);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_TRUE(files.open.empty());
}

TEST_F(RecordFile, WriteToAFullDeviceIsDiskFull)
{
    // /dev/full can be opened for writing but every write to it fails with ENOSPC, which becomes
    // ioDiskFull; the link lets Rewrite reach the device under the ordinary name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.File("data.bin")));
    TRecordFile file(QStringLiteral("data.bin"));
    ASSERT_EQ(file.Rewrite(), ioOk);
    const std::array<std::byte, 8> record{};
    EXPECT_EQ(file.Write(record), ioDiskFull);
    EXPECT_EQ(file.Close(), ioOk);
}

TEST_F(RecordFile, AFileStillOpenIsClosedWhenTheObjectGoes)
{
    {
        TRecordFile file(QStringLiteral("data.bin"));
        ASSERT_EQ(file.Rewrite(), ioOk);
        EXPECT_EQ(files.open.size(), 1u);
    }
    // Leaving the scope destroys the object, which closes the handle Rewrite opened; the fake file
    // system sees that close.
    EXPECT_TRUE(files.open.empty());
}

} // namespace
