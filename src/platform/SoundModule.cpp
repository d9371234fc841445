#include "platform/SoundDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

const QString moduleName = QStringLiteral("libmorvask_audio.so");

} // namespace

QStringList SoundModuleCandidates()
{
    // The program's own place, not the application object's idea of it: the
    // look-up runs on a thread of its own.
    const QString programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programDir.isEmpty()) {
        return {};
    }
    const QDir dir(programDir);
    // Installed: bin/ and lib/morvask/ side by side. Build tree: the game at
    // the top with lib/morvask/ under it, tests and benchmarks one level down.
    return {QDir::cleanPath(dir.filePath(QStringLiteral("../lib/morvask/") + moduleName)),
            QDir::cleanPath(dir.filePath(QStringLiteral("lib/morvask/") + moduleName))};
}

std::unique_ptr<ISoundDevice> LoadDefaultSoundDevice(const QString& modulePath)
{
    if (!QFileInfo(modulePath).isFile()) {
        return nullptr;
    }
    // Never unloaded: devices and clips it made may live until the exit.
    QLibrary module(modulePath);
    const auto entry = reinterpret_cast<TDefaultSoundDeviceEntry>(module.resolve(DefaultSoundDeviceEntry));
    if (entry == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ISoundDevice>(entry());
}

std::unique_ptr<ISoundDevice> LoadDefaultSoundDevice()
{
    for (const QString& candidate : SoundModuleCandidates()) {
        if (QFileInfo(candidate).isFile()) {
            return LoadDefaultSoundDevice(candidate);
        }
    }
    return nullptr;
}
