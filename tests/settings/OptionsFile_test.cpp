/*
 * Tests ReadConfigOptionsFromFile and WriteConfigOptionsToFile, which keep the options as one
 * 8-byte record of two little-endian 32-bit integers, report any failure in an error box and
 * return false. Reading a missing file creates it with zeroed defaults, and a failed read leaves
 * those defaults in the options. The fixture gives each test a temporary working directory,
 * records the error boxes, and wraps the real file system so that one chosen operation can be made
 * to fail and open handles can be checked. Later tests cover the separate settings file that holds
 * legibleBlocks and the choice of the user configuration folder through XDG_CONFIG_HOME.
 */
#include "settings/OptionsFile.h"

#include "SettingsTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

class OptionsFile : public ::testing::Test {
protected:
    QString FileName() const { return dir.File(QString::fromLatin1(optionsFileName)); }
    // nullopt means the file does not exist.
    std::optional<QByteArray> Stored() const { return ReadWholeFile(FileName()); }

    TTempWorkingDir dir;
    TRecordingMessages messages;
    TFaultyFileSystem files;
};

// True when this process may open a file for writing although its mode forbids
// it (running with root's privileges): the permission cases mean nothing then.
bool PermissionsAreIgnored(const QString& path)
{
    // Opening for reading and writing succeeds only when the mode check is bypassed, as it is for
    // root; the descriptor is closed at once because only the outcome matters.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return false;
}

TEST_F(OptionsFile, FirstRunUsesTheDefaultsAndCreatesTheFile)
{
    // Starting from 1, 1 shows that the zeros come from the defaults rather than from the starting
    // values.
    TOptions options{1, 1};
    EXPECT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_EQ(options.soundOff, 0);
    // The new file holds one record of defaults: two zero 32-bit integers, 8 bytes.
    EXPECT_EQ(Stored(), QByteArray(8, '\0'));
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(files.open.empty());
}

TEST_F(OptionsFile, ReadsTheFirstRecordLittleEndianAndLeavesTheFileAlone)
{
    struct TCase {
        QByteArray bytes;
        std::int32_t blockStyle;
        std::int32_t soundOff;
    };
    // Each row gives the stored bytes and the two values read from them: the first field comes
    // from bytes 0 to 3 and the second from bytes 4 to 7, least significant byte first, so 34 12
    // 00 00 gives 0x1234 and f9 ff ff ff gives -7.
    const TCase cases[] = {
        {Bytes({1, 0, 0, 0, 1, 0, 0, 0}), 1, 1},
        {Bytes({5, 0, 0, 0, 0, 0, 0, 0}), 5, 0},
        {Bytes({0xf9, 0xff, 0xff, 0xff, 0xf9, 0xff, 0xff, 0xff}), -7, -7},
        {Bytes({0, 0, 0, 1, 0x34, 0x12, 0, 0}), 0x01000000, 0x1234},
        // Bytes past the first record are not looked at.
        {Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xaa, 0xbb, 0xcc, 0xdd}), 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        WriteWholeFile(FileName(), c.bytes);
        // The starting values 3, 3 match no row, so each expected value must come from the file.
        TOptions options{3, 3};
        EXPECT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
        EXPECT_EQ(options.blockStyle, c.blockStyle);
        EXPECT_EQ(options.soundOff, c.soundOff);
        // Reading must not rewrite the file, so the exact bytes, including any past the record,
        // are still there.
        EXPECT_EQ(Stored(), c.bytes);
    }
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(files.open.empty());
}

TEST_F(OptionsFile, WriteReplacesTheFileByExactlyOneRecord)
{
    struct TCase {
        TOptions options;
        QByteArray bytes;
    };
    // For example, {0x01020304, -7} is stored as 04 03 02 01 followed by f9 ff ff ff.
    const TCase cases[] = {
        {{1, 1}, Bytes({1, 0, 0, 0, 1, 0, 0, 0})},
        {{-1, 0}, Bytes({0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        {{0x01020304, -7}, Bytes({4, 3, 2, 1, 0xf9, 0xff, 0xff, 0xff})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // Twelve bytes of 'x' written beforehand prove the file is truncated: afterwards only the
        // 8 record bytes remain.
        WriteWholeFile(FileName(), QByteArray(12, 'x'));
        EXPECT_TRUE(WriteConfigOptionsToFile(c.options, nullptr));
        EXPECT_EQ(Stored(), c.bytes);
    }
    EXPECT_TRUE(messages.errors.isEmpty());
    EXPECT_TRUE(files.open.empty());
}

TEST_F(OptionsFile, ShortFileIsReadBeyondEndAndTheDefaultsApply)
{
    // Five bytes: the second integer has only one of its four bytes, so reading the 8-byte record
    // runs past the end.
    WriteWholeFile(FileName(), Bytes({1, 0, 0, 0, 1}));
    TOptions options{1, 1};
    EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_EQ(messages.errors, QStringList{"Read beyond end of file."});
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_EQ(options.soundOff, 0);
    // The short file is reported but is not replaced with defaults.
    EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1}));
    EXPECT_TRUE(files.open.empty());
}

TEST_F(OptionsFile, FullDeviceIsDiskFull)
{
    // The options file is a link to /dev/full, so opening succeeds and writing the record fails
    // with disk full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), FileName()));
    EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{1, 1}, nullptr));
    EXPECT_EQ(messages.errors, QStringList{"Disk full."});
    EXPECT_TRUE(files.open.empty());
}

TEST_F(OptionsFile, ReadOnlyFileIsAccessDenied)
{
    WriteWholeFile(FileName(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(QFile::setPermissions(FileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // When the process can open the read-only file anyway (as root), the checks below would not
    // hold, so the test is skipped.
    if (PermissionsAreIgnored(FileName())) {
        GTEST_SKIP() << "file permissions do not bind this process (root); "
                        "InjectedAccessDenied shows the same paths";
    }
    TOptions options{1, 1};
    // Both the read and the write of this read-only file fail with access denied, and the stored
    // bytes stay as they were.
    EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{0, 0}, nullptr));
    EXPECT_EQ(messages.errors, QStringList({"File access denied.", "File access denied."}));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(OptionsFile, FolderWithoutWritePermissionIsAccessDenied)
{
    ASSERT_TRUE(QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If a file can still be created in the folder, its permissions do not bind this process; the
    // probe file is removed either way.
    const bool ignored = QFile(FileName()).open(QIODevice::WriteOnly);
    QFile::remove(FileName());
    if (ignored) {
        // Write permission is given back before skipping so the temporary folder can be emptied
        // and removed.
        QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "folder permissions do not bind this process (root); "
                        "InjectedAccessDenied shows the same paths";
    }
    TOptions options{1, 1};
    EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{1, 1}, nullptr));
    // Permissions are restored straight after the calls, so the temporary folder can be removed
    // whatever the checks below find.
    QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(messages.errors, QStringList({"File access denied.", "File access denied."}));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_FALSE(Stored().has_value());
}

// The two permission cases above, with the refusal injected where the system
// would give it to an ordinary user.
TEST_F(OptionsFile, InjectedAccessDenied)
{
    // A read-only file: neither opening it for writing nor creating it anew works.
    WriteWholeFile(FileName(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
    // With no mode given, the failure applies to every open, so both the read and the write stop
    // at opening.
    files.Fail(TFileOp::Open, ioAccessDenied);
    TOptions options{1, 1};
    EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_EQ(options.soundOff, 0);
    EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{0, 0}, nullptr));
    EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));

    // A folder without write permission: the file is missing and cannot be made.
    ASSERT_TRUE(QFile::remove(FileName()));
    // Only Create-mode opens are refused; reading the missing file needs one to make the file, and
    // fails there.
    files.Fail(TFileOp::Open, ioAccessDenied, TOpenMode::Create);
    options = TOptions{1, 1};
    EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_FALSE(Stored().has_value());

    // Three boxes: one each from the first read, the write and the second read.
    EXPECT_EQ(messages.errors,
              QStringList({"File access denied.", "File access denied.", "File access denied."}));
    EXPECT_TRUE(files.open.empty());
}

// Each failing step stops the operation, closes what was opened, reports its
// own error and leaves the defaults in place.
TEST_F(OptionsFile, ReadStopsAtTheFailingStep)
{
    // Whether the file exists beforehand, the step made to fail and, for Open, its mode, the
    // injected code, the text expected in the box, and whether the file exists afterwards.
    struct TCase {
        bool fileExists;
        TFileOp op;
        std::optional<TOpenMode> mode;
        int code;
        const char* shown;
        bool fileLeft;
    };
    // With the file present the read opens, reads and closes it; with it missing the read creates
    // the file, writes the defaults and closes it. So a failed Write or Close still leaves the
    // created file behind, while a refused Create leaves none.
    const TCase cases[] = {
        {true, TFileOp::Read, {}, ioSystemErrorBase + 5, "I/O error 1005.", true},
        {true, TFileOp::Close, {}, ioSystemErrorBase + 5, "I/O error 1005.", true},
        {false, TFileOp::Open, TOpenMode::Create, ioTooManyOpenFiles, "Too many open files.", false},
        {false, TFileOp::Write, {}, ioDiskFull, "Disk full.", true},
        {false, TFileOp::Close, {}, ioDiskFull, "Disk full.", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shown);
        QFile::remove(FileName());
        if (c.fileExists) {
            WriteWholeFile(FileName(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
        }
        messages.errors.clear();
        // Each Fail call replaces the previous row's injected failure, so only one step fails per
        // row.
        files.Fail(c.op, c.code, c.mode);
        TOptions options{1, 1};
        EXPECT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
        EXPECT_EQ(messages.errors, QStringList{c.shown});
        EXPECT_EQ(options.blockStyle, 0);
        EXPECT_EQ(options.soundOff, 0);
        EXPECT_EQ(Stored().has_value(), c.fileLeft);
        // The fake's Close drops the handle before passing the call on, so even a failing Close
        // leaves no handle recorded as open.
        EXPECT_TRUE(files.open.empty());
    }
}

TEST_F(OptionsFile, WriteStopsAtTheFailingStep)
{
    struct TCase {
        TFileOp op;
        int code;
        const char* shown;
    };
    const TCase cases[] = {
        {TFileOp::Open, ioInvalidFilename, "Invalid filename."},
        {TFileOp::Write, ioDiskFull, "Disk full."},
        {TFileOp::Close, ioSystemErrorBase + 5, "I/O error 1005."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shown);
        messages.errors.clear();
        files.Fail(c.op, c.code);
        EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{1, 1}, nullptr));
        EXPECT_EQ(messages.errors, QStringList{c.shown});
        EXPECT_TRUE(files.open.empty());
    }
}

} // namespace

namespace {

// Puts XDG_CONFIG_HOME in place for one test and the previous value back.
class TConfigHome {
public:
    // Captures both the old value and whether the variable was set at all, because qgetenv gives
    // an empty array both for an unset variable and for one set to empty.
    explicit TConfigHome(const QString& path)
        : previous(qgetenv("XDG_CONFIG_HOME")), wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    ~TConfigHome()
    {
        if (wasSet) {
            qputenv("XDG_CONFIG_HOME", previous);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
        // ChooseOptionsFile is called again, with a value-initialised argument, after the variable
        // is restored, so the choice does not keep pointing into this test's folder.
        ChooseOptionsFile({});
    }
    TConfigHome(const TConfigHome&) = delete;
    TConfigHome& operator=(const TConfigHome&) = delete;

private:
    QByteArray previous;
    bool wasSet;
};

} // namespace

TEST_F(OptionsFile, LegibleBlocksAreKeptBesideTheRecordNeverInIt)
{
    // legibleBlocks is kept in a separate settings file next to the options file.
    const QString settingsFile = dir.File(QString::fromLatin1(settingsFileName));
    // This object is default-constructed; after a read from a missing options file, legibleBlocks
    // comes out false.
    TOptions options;
    ASSERT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_FALSE(options.legibleBlocks) << "the default without a settings file";
    // The sequence true, false, true turns the setting on and then off again, and each write
    // replaces the one before.
    for (const bool legible : {true, false, true}) {
        SCOPED_TRACE(legible);
        ASSERT_TRUE(WriteConfigOptionsToFile(TOptions{1, 0, legible}, nullptr));
        // The record holds only blockStyle and soundOff (1 and 0), whatever legibleBlocks is.
        EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_TRUE(QFile::exists(settingsFile));
        // Starting from the opposite values shows that the read sets every field.
        TOptions reread{0, 1, !legible};
        ASSERT_TRUE(ReadConfigOptionsFromFile(reread, nullptr));
        EXPECT_EQ(reread.legibleBlocks, legible);
        EXPECT_EQ(reread.blockStyle, 1);
    }
    // A short options file is an error and brings the defaults, but the
    // setting beside it still holds.
    WriteWholeFile(FileName(), Bytes({1, 0}));
    // Two bytes are too short, so blockStyle drops to the default 0, while legibleBlocks, read
    // from the settings file, keeps the true written last.
    ASSERT_FALSE(ReadConfigOptionsFromFile(options, nullptr));
    EXPECT_EQ(options.blockStyle, 0);
    EXPECT_TRUE(options.legibleBlocks);
    EXPECT_EQ(messages.errors, QStringList{"Read beyond end of file."});
}

TEST_F(OptionsFile, SettingsThatCannotBeStoredAreReported)
{
    // A folder where the settings file should be: it can never be written.
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QString::fromLatin1(settingsFileName)));
    // The record is written before the settings fail: the call returns false with access denied,
    // yet the options file holds {1, 1}.
    EXPECT_FALSE(WriteConfigOptionsToFile(TOptions{1, 1, true}, nullptr));
    EXPECT_EQ(messages.errors, QStringList{"File access denied."});
    EXPECT_EQ(Stored(), Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(OptionsFile, KeptInTheUserConfigFolderOnlyWhenAskedFor)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The configuration folder does not exist yet, nor does its parent.
    const QString configHome = home.filePath("not/yet");
    // The options file is expected at this path under the configuration folder once the user
    // folder is chosen.
    const QString userFile = configHome + "/morvask/mv10.cfg";
    // XDG_CONFIG_HOME points at the not-yet-existing folder for this test only.
    TConfigHome config(configHome);
    struct TCase {
        bool inUserConfig;
        QString kept;
        QString notKept;
    };
    // Twice each way: the choice can be taken back, and the user's folder,
    // made the first time, is found again.
    const TCase cases[] = {
        {true, userFile, FileName()},
        {false, FileName(), userFile},
        {true, userFile, FileName()},
        {false, FileName(), userFile},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.inUserConfig ? "user folder" : "working directory");
        // Both places are emptied, so the read must create the file wherever the choice points.
        QFile::remove(userFile);
        QFile::remove(FileName());
        ChooseOptionsFile(c.inUserConfig);
        TOptions options{1, 1};
        // The read creates the missing folders along with the options file.
        ASSERT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
        EXPECT_TRUE(QFile::exists(c.kept));
        EXPECT_FALSE(QFile::exists(c.notKept));
        ASSERT_TRUE(WriteConfigOptionsToFile(TOptions{1, 0}, nullptr));
        EXPECT_EQ(ReadWholeFile(c.kept), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
        ASSERT_TRUE(ReadConfigOptionsFromFile(options, nullptr));
        EXPECT_EQ(options.blockStyle, 1);
        // The settings file follows the options file into the same folder.
        EXPECT_EQ(QFileInfo(SettingsFilePath()).absolutePath(), QFileInfo(c.kept).absolutePath());
    }
    EXPECT_TRUE(messages.errors.isEmpty());
}
