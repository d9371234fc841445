#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test programs run without a display, also during test discovery at build time.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const QString runtime = QDir::tempPath() + "/morvask-test-runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    }
    // Wins made by the tests must never land among the player's own bests.
    QTemporaryDir dataHome(QDir::tempPath() + "/morvask-test-data-XXXXXX");
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    // The identity the game itself carries.
    QApplication::setApplicationName("net.morvask.Morvask");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
