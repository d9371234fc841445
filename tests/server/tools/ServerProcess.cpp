#include "ServerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Reads the child's first line of output; gives up after `timeoutMs`.
std::string ReadFirstLine(int fd, int timeoutMs)
{
    std::string line;
    // Stops at a newline, at a quiet spell of timeoutMs, at end of file or at a read error. The
    // wait restarts after every read, and the text returned may be partial or hold more than one
    // line.
    while (line.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line;
}

} // namespace

TServerProcess::TServerProcess(const std::string& executable, const std::string& database, const std::string& logPath,
                               const std::string& base, int listenPort, const std::vector<std::string>& wrapper,
                               const std::vector<std::string>& options)
{
    int output[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except the copy dup2 makes its standard
    // output.
    if (pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> arguments = wrapper;
    for (const std::string& argument : {executable, std::string("--port"), std::to_string(listenPort),
                                        std::string("--bind"), std::string("127.0.0.1"), std::string("--db"),
                                        database, std::string("--base"), base}) {
        arguments.push_back(argument);
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the first argument (the wrapper's
    // program when given) must be a path. argv points into `arguments`, which outlives the call.
    const int spawned = posix_spawn(&pid, arguments.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so a child that exits makes the read see end of file instead
    // of waiting out the timeout.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        pid = -1;
        throw std::runtime_error("cannot start " + executable);
    }
    const std::string line = ReadFirstLine(output[0], 20000);
    close(output[0]);
    const std::string marker = "http://127.0.0.1:";
    const auto at = line.find(marker);
    if (at != std::string::npos) {
        port = std::atoi(line.c_str() + at + marker.size());
    }
    // A constructor that throws runs no destructor, so the child is killed here.
    if (port <= 0) {
        Signal(SIGKILL);
        throw std::runtime_error("the server did not start; see " + logPath);
    }
}

TServerProcess::~TServerProcess()
{
    if (pid > 0) {
        Signal(SIGTERM);
    }
}

int TServerProcess::Signal(int signal)
{
    if (pid <= 0) {
        return -1;
    }
    kill(pid, signal);
    int status = 0;
    // A server that does not end within ten seconds of a polite request is
    // killed, so no caller waits forever.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1000) {
            kill(pid, SIGKILL);
        }
        usleep(10000);
    }
    // Cleared so that a later call returns -1 and the destructor sends nothing.
    pid = -1;
    return status;
}

std::string BuiltServerProgram()
{
    return MORVASK_RECORDS_SERVER;
}

std::vector<std::string> UnlimitedSenders()
{
    return {"--address-per-minute", "0", "--name-per-minute", "0", "--address-rows", "0", "--name-rows", "0"};
}
