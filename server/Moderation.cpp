/*
 * Parses what the site's operator types: limit and log options are lifted out of the server's own
 * arguments, and each moderation command is checked and turned into a TRecordFilter before it runs
 * against a record store. RunModeration gets its store from the supplied opener or, failing that,
 * opens an existing SQLite file, then dispatches on the command name and prints tab-separated
 * results. LogToRotatedFile points standard error at a file and starts a detached thread that
 * renames the file and reopens it once it grows too big.
 */
#include "Moderation.h"

#include "RecordsServer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The whole text must be a decimal number no smaller than least. from_chars refuses leading spaces
// and '+', and the end check refuses trailing text such as "5x". Example: Whole("0", 1) gives
// nullopt.
std::optional<std::int64_t> Whole(const std::string& text, std::int64_t least)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) {
        return std::nullopt;
    }
    return value;
}

constexpr const char* ModerationUsage =
    "usage: morvask-records COMMAND [--db FILE|postgresql://...] ...\n"
    "  list    [--puzzle N] [--name NAME] [--address ADDRESS]   the records, best first per puzzle\n"
    "  remove  [--id N]... [--puzzle N] [--name NAME] [--address ADDRESS]\n"
    "  block   --address ADDRESS | --name NAME                  refuse their records from now on\n"
    "  unblock --address ADDRESS | --name NAME\n"
    "  blocked                                                  the blocked addresses and names\n"
    "  backup  FILE     a copy of the records, taken while the server runs\n"
    "  restore FILE     replaces the records with those of a backup, while the server runs\n";

} // namespace

std::optional<TSiteOptions> TakeSiteOptions(std::vector<std::string>& arguments, std::string& error)
{
    TSiteOptions options;
    // Each limit option maps to a pointer to a member of TStoreLimits, so one assignment at the
    // end serves all four.
    const std::map<std::string, std::int32_t TStoreLimits::*> limitKeys = {
        {"--address-per-minute", &TStoreLimits::AddressPerMinute},
        {"--name-per-minute", &TStoreLimits::NamePerMinute},
        {"--address-rows", &TStoreLimits::AddressRows},
        {"--name-rows", &TStoreLimits::NameRows},
    };
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string key = arguments[i];
        std::optional<std::string> value;
        // Both "--key=value" and "--key value" are accepted. Only arguments starting with "--" are
        // split, so "a=b" stays whole.
        if (const auto equals = key.find('='); key.starts_with("--") && equals != std::string::npos) {
            value = key.substr(equals + 1);
            key.resize(equals);
        }
        const auto limit = limitKeys.find(key);
        if (limit == limitKeys.end() && key != "--log" && key != "--log-bytes") {
            // Arguments that are not site options are kept in order with their original text, any
            // "=value" included, for the server's own parser.
            rest.push_back(arguments[i]);
            continue;
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                error = key + " needs a value\n";
                return std::nullopt;
            }
            // The next argument is taken as the value even if it looks like an option. For
            // example, "--log --name-rows" makes the log file "--name-rows".
            value = arguments[++i];
        }
        if (key == "--log") {
            if (value->empty()) {
                error = "--log needs a file name\n";
                return std::nullopt;
            }
            options.LogFile = *value;
            continue;
        }
        if (key == "--log-bytes") {
            const auto bytes = Whole(*value, 1);
            if (!bytes) {
                error = "--log-bytes must be a whole number of bytes\n";
                return std::nullopt;
            }
            options.LogBytes = static_cast<std::uintmax_t>(*bytes);
            continue;
        }
        // Limits range from 0 up to INT32_MAX, so the cast below cannot overflow.
        const auto number = Whole(*value, 0);
        if (!number || *number > INT32_MAX) {
            error = key + " must be a whole number, 0 for no limit\n";
            return std::nullopt;
        }
        options.Limits.*(limit->second) = static_cast<std::int32_t>(*number);
    }
    arguments = std::move(rest);
    return options;
}

bool IsModerationCommand(const std::vector<std::string>& arguments)
{
    static const std::vector<std::string> commands = {"list",    "remove",  "block",  "unblock",
                                                      "blocked", "backup", "restore"};
    return !arguments.empty() && std::find(commands.begin(), commands.end(), arguments.front()) != commands.end();
}

int RunModeration(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err,
                  const TStoreOpener& openServer)
{
    // arguments must not be empty; callers check with IsModerationCommand first.
    const std::string command = arguments.front();
    std::string database = DefaultDatabasePath();
    TRecordFilter filter;
    std::vector<std::string> files;
    const auto mistake = [&](const std::string& what) {
        std::fprintf(err, "%s\n%s", what.c_str(), ModerationUsage);
        return 2;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string key = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = key.find('='); key.starts_with("--") && equals != std::string::npos) {
            value = key.substr(equals + 1);
            key.resize(equals);
        }
        // Anything that is not an option counts as a file operand; how many there are is checked
        // after the loop.
        if (!key.starts_with("--")) {
            files.push_back(key);
            continue;
        }
        if (key != "--db" && key != "--puzzle" && key != "--name" && key != "--address" && key != "--id") {
            return mistake("unknown option " + key);
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return mistake(key + " needs a value");
            }
            value = arguments[++i];
        }
        if (key == "--db") {
            database = *value;
        } else if (key == "--puzzle") {
            const auto level = Whole(*value, 1);
            if (!level || *level > 10) {
                return mistake("--puzzle must be 1 to 10");
            }
            filter.Level = static_cast<std::int32_t>(*level);
        } else if (key == "--name") {
            filter.Name = *value;
        } else if (key == "--address") {
            filter.Address = *value;
        } else {
            // --id may be given several times, and each adds one number to the filter.
            const auto id = Whole(*value, 1);
            if (!id) {
                return mistake("--id must be a record's number from the list");
            }
            filter.Ids.push_back(*id);
        }
    }
    const bool takesFile = command == "backup" || command == "restore";
    // backup and restore need exactly one file, and every other command needs none. files.front()
    // is reached only when files is not empty.
    if (files.size() != (takesFile ? 1u : 0u)) {
        return mistake(takesFile ? command + " needs one file" : "unexpected argument " + files.front());
    }
    const bool blocking = command == "block" || command == "unblock";
    // block and unblock need exactly one of --name and --address. Equal has_value results mean
    // both or neither was given.
    if (blocking && ((filter.Name.has_value() == filter.Address.has_value()) || filter.Level != 0 ||
                     !filter.Ids.empty())) {
        return mistake(command + " takes one --address or one --name");
    }
    // list may filter on anything but ids. backup, restore and blocked take no filter at all.
    if ((command == "list" && !filter.Ids.empty()) ||
        ((takesFile || command == "blocked") && !filter.Empty())) {
        return mistake(command + " takes no such option");
    }
    if (command == "remove" && filter.Empty()) {
        return mistake("remove needs --id, --puzzle, --name or --address; it never removes every record");
    }

    try {
        // The opener is tried first. A null opener, or a null result for a file address, falls
        // back to the SQLite file.
        std::unique_ptr<TRecordStore> opened = openServer ? openServer(database) : nullptr;
        if (!opened) {
            struct stat status {};
            // A command never makes a records file where there was none: a
            // mistyped --db would otherwise seem to hold no records.
            if (stat(database.c_str(), &status) != 0) {
                std::fprintf(err, "morvask-records: there is no records file %s\n", database.c_str());
                return 1;
            }
            opened = std::make_unique<TSqliteRecordStore>(database);
        }
        TRecordStore& store = *opened;
        if (command == "list") {
            for (const TStoredRecord& stored : store.List(filter)) {
                // Each record is printed as one line: its id (the number --id takes), puzzle,
                // steps, name, address, the time it was received and its own stamp, separated by
                // tabs.
                std::fprintf(out, "%lld\t%d\t%d\t%s\t%s\t%s\t%s\n", static_cast<long long>(stored.Id),
                             stored.Record.Level, stored.Record.Steps, stored.Record.Name.c_str(),
                             stored.Record.Address.c_str(), stored.Received.c_str(), stored.Record.Stamp.c_str());
            }
        } else if (command == "remove") {
            std::fprintf(out, "%zu records removed\n", store.Remove(filter));
        } else if (blocking) {
            // Exactly one of the two is set, as checked above.
            const TBlockKind kind = filter.Address ? TBlockKind::Address : TBlockKind::Name;
            const std::string& value = filter.Address ? *filter.Address : *filter.Name;
            if (command == "block") {
                store.Block(kind, value);
            } else if (!store.Unblock(kind, value)) {
                std::fprintf(err, "morvask-records: %s was not blocked\n", value.c_str());
                return 1;
            }
        } else if (command == "blocked") {
            for (const auto& [kind, value] : store.Blocked()) {
                std::fprintf(out, "%s\t%s\n", kind == TBlockKind::Address ? "address" : "name", value.c_str());
            }
        } else if (command == "backup") {
            store.Backup(files.front());
        } else {
            store.Restore(files.front());
        }
    } catch (const std::exception& failure) {
        std::fprintf(err, "morvask-records: %s\n", failure.what());
        return 1;
    }
    return 0;
}

void LogToRotatedFile(const std::string& path, std::uintmax_t maxBytes)
{
    const auto openLog = [&path] {
        // The file is opened in append mode, then dup2 puts it on descriptor 2 so every write to
        // standard error lands in it. The extra descriptor is closed afterwards.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
            throw std::runtime_error("cannot write the log " + path);
        }
        close(fd);
    };
    openLog();
    // Lines are written whole to the descriptor, which is swapped in one
    // step, so no line is split between the two files.
    std::thread([path, maxBytes, openLog] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            struct stat status {};
            // fstat on descriptor 2 sees the file being written even after it has been renamed.
            // openLog runs only when the rename succeeded, then makes a fresh file at path. With
            // the default 16 MiB limit the file can grow past it by up to one second of log before
            // it is moved.
            if (fstat(STDERR_FILENO, &status) == 0 && static_cast<std::uintmax_t>(status.st_size) > maxBytes &&
                std::rename(path.c_str(), (path + ".1").c_str()) == 0) {
                try {
                    openLog();
                } catch (const std::exception&) {
                    // The old file goes on taking the log under its new name.
                }
            }
        }
    }).detach();
}
