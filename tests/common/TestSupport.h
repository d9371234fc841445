#pragma once
// Small helpers shared by the test programs.

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Makes a fresh temporary folder the working directory for one test and
// restores the previous one afterwards.
class TTempWorkingDir {
public:
    TTempWorkingDir() : previous(QDir::currentPath())
    {
        EXPECT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
    }
    ~TTempWorkingDir() { QDir::setCurrent(previous); }
    TTempWorkingDir(const TTempWorkingDir&) = delete;
    TTempWorkingDir& operator=(const TTempWorkingDir&) = delete;

    QString Path() const { return dir.path(); }
    QString File(const QString& name) const { return dir.filePath(name); }

private:
    QString previous;
    QTemporaryDir dir;
};
