#pragma once
// Runs the records server as a child process on a free port of 127.0.0.1,
// for the load program and the tests.

#include <string>
#include <sys/types.h>
#include <vector>

class TServerProcess {
public:
    // Starts `executable` on `database`, its log appended to `logPath`, and
    // waits until it listens; raises std::runtime_error when it does not.
    // `port` 0 picks a free one. `wrapper` (say, a program setting limits)
    // comes before the server on the command line and must exec it;
    // `options` come after the server's own.
    TServerProcess(const std::string& executable, const std::string& database, const std::string& logPath,
                   const std::string& base = "/morvask/", int port = 0,
                   const std::vector<std::string>& wrapper = {}, const std::vector<std::string>& options = {});
    // Stops the server with SIGTERM if it still runs.
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    int Port() const { return port; }
    pid_t Pid() const { return pid; }

    // Sends the signal and waits for the process to end; returns its wait status.
    int Signal(int signal);

private:
    pid_t pid = -1;
    int port = 0;
};

// The server's options that lift every limit per sender, for runs that post
// thousands of records from one address.
std::vector<std::string> UnlimitedSenders();

// The server program of the build these tools were built in.
std::string BuiltServerProgram();
