#pragma once
// Stand-ins for the message boxes and the file system, and small file helpers,
// shared by the settings tests.

#include "RecordingMessages.h"
#include "ScopedService.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <set>

enum class TFileOp { Open, Read, Write, Close };

// Passes every call to the real files, keeps track of the handles left open,
// and fails one chosen operation with a chosen code.
class TFaultyFileSystem final : public IFileSystem {
public:
    TFaultyFileSystem() = default;
    TFaultyFileSystem(const TFaultyFileSystem&) = delete;
    TFaultyFileSystem& operator=(const TFaultyFileSystem&) = delete;

    // Fails op with code; for Open, only in the given mode when one is given.
    void Fail(TFileOp op, int code, std::optional<TOpenMode> mode = std::nullopt)
    {
        failOp = op;
        failCode = code;
        failMode = mode;
    }

    void Heal() { failOp.reset(); }

    int Open(const QString& name, TOpenMode mode, int& handle) override
    {
        if (Fails(TFileOp::Open) && (!failMode || *failMode == mode)) {
            return failCode;
        }
        const int code = SystemFileSystem().Open(name, mode, handle);
        if (code == ioOk) {
            open.insert(handle);
        }
        return code;
    }
    int Read(int handle, std::span<std::byte> buffer) override
    {
        return Fails(TFileOp::Read) ? failCode : SystemFileSystem().Read(handle, buffer);
    }
    int Write(int handle, std::span<const std::byte> buffer) override
    {
        return Fails(TFileOp::Write) ? failCode : SystemFileSystem().Write(handle, buffer);
    }
    int Close(int handle) override
    {
        open.erase(handle);
        const int code = SystemFileSystem().Close(handle);
        return Fails(TFileOp::Close) ? failCode : code;
    }

    std::set<int> open;

private:
    bool Fails(TFileOp op) const { return failOp && *failOp == op; }

    std::optional<TFileOp> failOp;
    int failCode = ioOk;
    std::optional<TOpenMode> failMode;
    TScopedService<SetFileSystem> inUse{*this};
};

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

inline void WriteWholeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<QByteArray> ReadWholeFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}
