#pragma once
// The records kept on disk: one SQLite file in WAL mode, every change
// committed with a full sync before it is acknowledged, so a record that was
// answered "OK" survives a crash of the server or of the machine.

#include "RecordForm.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class ERecordStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRecordStore {
public:
    enum class TAdded { Stored, AlreadyThere };

    // Opens or creates the file and its table; raises ERecordStore.
    explicit TRecordStore(const std::string& path);
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // Stores a checked record; the same name, level, steps and time stamp are
    // kept once. Returns only after the commit is on disk; raises ERecordStore.
    TAdded Add(const TRecord& record);
    // Stores several records in one transaction, so one sync serves them all;
    // all or none are kept. Raises ERecordStore.
    std::vector<TAdded> AddAll(const std::vector<TRecord>& records);

    // True when the file opened is no longer the one at its path (moved,
    // removed, or its folder gone): what is written now would be lost to the
    // next start.
    bool HasMoved();

    // The best `count` records of one puzzle: fewest steps, then earliest.
    std::vector<TRecord> Best(std::int32_t level, std::int32_t count);

private:
    TAdded Insert(const TRecord& record);
    void Execute(const char* sql);
    std::string QueryText(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* best = nullptr;
};
