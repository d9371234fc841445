#pragma once
// The PostgreSQL the tests run against. The test run starts one server and
// names it in MORVASK_TEST_PG ("host=... port=... user=..." text); each test
// gets a database of its own on it, dropped afterwards, so tests may run side
// by side. Tests that stop and start a database run their own cluster in a
// temporary folder instead (TPgCluster), with the programs from
// MORVASK_TEST_PG_BIN.
//
// Without MORVASK_TEST_PG these tests are skipped, unless
// MORVASK_REQUIRE_PG is set (as the test run sets it): then they fail.

#include "PgConnection.h"
#include "RecordForm.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

// Field by field, so the tests keep building as the record gains fields.
inline TRecord MakeRecord(std::string name, std::int32_t level, std::int32_t steps, std::string stamp,
                          std::int32_t code)
{
    TRecord record;
    record.Name = std::move(name);
    record.Level = level;
    record.Steps = steps;
    record.Stamp = std::move(stamp);
    record.Code = code;
    return record;
}

inline bool PgRequired()
{
    const char* required = std::getenv("MORVASK_REQUIRE_PG");
    return required != nullptr && *required != '\0' && std::string(required) != "0";
}

// Empty when no server was given.
inline std::string PgServerAddress()
{
    const char* address = std::getenv("MORVASK_TEST_PG");
    return address != nullptr ? address : "";
}

inline std::string PgPrograms()
{
    const char* bin = std::getenv("MORVASK_TEST_PG_BIN");
    return bin != nullptr && *bin != '\0' ? bin : "/usr/lib/postgresql/15/bin";
}

// Fails or skips the current test when no PostgreSQL was given.
#define MORVASK_NEED_PG()                                                                                      \
    do {                                                                                                       \
        if (PgServerAddress().empty()) {                                                                       \
            if (PgRequired()) {                                                                                \
                FAIL() << "MORVASK_REQUIRE_PG is set but MORVASK_TEST_PG names no PostgreSQL server";          \
            }                                                                                                  \
            GTEST_SKIP() << "no PostgreSQL: set MORVASK_TEST_PG";                                              \
        }                                                                                                      \
    } while (false)

// A database of the test's own on the shared server.
class TPgTestDatabase {
public:
    TPgTestDatabase()
    {
        static std::atomic<int> made{0};
        name = "morvask_test_" + std::to_string(getpid()) + "_" + std::to_string(made++);
        TPgConnection admin(PgServerAddress());
        admin.Exec("DROP DATABASE IF EXISTS " + name);
        admin.Exec("CREATE DATABASE " + name);
    }
    ~TPgTestDatabase()
    {
        try {
            TPgConnection admin(PgServerAddress());
            admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        } catch (const EPgStore& failure) {
            ADD_FAILURE() << "cannot drop " << name << ": " << failure.what();
        }
    }
    TPgTestDatabase(const TPgTestDatabase&) = delete;
    TPgTestDatabase& operator=(const TPgTestDatabase&) = delete;

    // Later settings in the text win over earlier ones.
    std::string Address() const { return PgServerAddress() + " dbname=" + name; }
    const std::string& Name() const { return name; }

private:
    std::string name;
};

// A PostgreSQL cluster of the test's own, listening on a Unix socket in its
// folder only. The programs refuse to run as root: then they run as the
// `postgres` user the server package makes.
class TPgCluster {
public:
    // `settings` are "-c name=value" words for the server.
    explicit TPgCluster(QStringList settings = {}) : serverSettings(std::move(settings))
    {
        if (!folder.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
        if (getuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (user == nullptr || chown(folder.path().toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
                throw std::runtime_error("cannot hand the cluster's folder to the postgres user");
            }
        }
        Run("initdb", {"-D", DataDir(), "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8"}, 60000);
    }
    ~TPgCluster()
    {
        if (running) {
            try {
                Stop("immediate");
            } catch (const std::exception& failure) {
                ADD_FAILURE() << failure.what();
            }
        }
    }
    TPgCluster(const TPgCluster&) = delete;
    TPgCluster& operator=(const TPgCluster&) = delete;

    void Start(const QStringList& extra = {})
    {
        const QStringList words = QStringList{"-k", folder.path(), "-p", "18551", "-c", "listen_addresses="} +
                                  serverSettings + extra;
        Run("pg_ctl", {"-D", DataDir(), "-l", folder.path() + "/server.log", "-w", "-t", "30", "-o",
                       words.join(' '), "start"},
            40000);
        running = true;
    }
    // `mode` is "fast" (a clean stop) or "immediate" (as a crash).
    void Stop(const QString& mode)
    {
        running = false;
        Run("pg_ctl", {"-D", DataDir(), "-m", mode, "-w", "-t", "30", "stop"}, 40000);
    }

    std::string Address() const
    {
        return "host=" + folder.path().toStdString() + " port=18551 user=postgres dbname=postgres";
    }

private:
    QString DataDir() const { return folder.path() + "/data"; }

    void Run(const QString& program, const QStringList& arguments, int timeLimit)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = QString::fromStdString(PgPrograms()) + "/" + program;
        if (getuid() == 0) {
            process.start("runuser", QStringList{"-u", "postgres", "--", path} + arguments);
        } else {
            process.start(path, arguments);
        }
        if (!process.waitForFinished(timeLimit) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            process.kill();
            process.waitForFinished(2000);
            QFile log(folder.path() + "/server.log");
            const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            throw std::runtime_error((program + " failed: ").toStdString() + process.readAll().toStdString() +
                                     "\n" + logText.toStdString());
        }
    }

    QTemporaryDir folder{QDir::tempPath() + "/morvask-pg-XXXXXX"};
    QStringList serverSettings;
    bool running = false;
};
