#pragma once
// What the operator of the site runs beside the server: the store's limits
// and the server's log file taken from the command line, and the
// moderation commands (list, remove, block, backup, restore), which work on
// the file while the server goes on serving it.

#include "RecordStore.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TSiteOptions {
    TStoreLimits Limits;
    std::string LogFile; // empty: the log goes to standard error
    std::uintmax_t LogBytes = 16u << 20; // the log file's size that starts a new one
};

// Takes the limit and log options out of `arguments`, leaving the rest for
// the server's own options. On a mistake `error` says what and nothing is
// returned.
std::optional<TSiteOptions> TakeSiteOptions(std::vector<std::string>& arguments, std::string& error);

// True when the first argument names a moderation command.
bool IsModerationCommand(const std::vector<std::string>& arguments);

// Opens a store that is not a file (a database server) for the address
// given with --db, or returns null when the address names a file.
using TStoreOpener = std::function<std::unique_ptr<TRecordStore>(const std::string& database)>;

// Runs one moderation command; what it finds goes to `out`, mistakes and
// failures to `err`. Returns the exit status.
int RunModeration(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err,
                  const TStoreOpener& openServer = {});

// Sends standard error to `path`, moved to `path`.1 (the one before it
// dropped) whenever it has grown past `maxBytes`; checked every second
// until the process ends. Raises std::runtime_error when the file cannot
// be opened.
void LogToRotatedFile(const std::string& path, std::uintmax_t maxBytes);
