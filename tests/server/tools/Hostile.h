#pragma once
// Hostile clients against the records server: slow, idle and oversized
// requests, framing tricks, a second server, a vanished database, a stop
// under load. Each case starts its own server on a fresh file and says
// whether the server held.

#include <string>
#include <vector>

enum class THostileSize {
    Ci,   // small enough for every test run
    Full, // the sizes the server is promised to withstand
};

struct THostileSetup {
    std::string Server; // the server program
    std::string Folder; // an empty folder for databases and logs
    THostileSize Size = THostileSize::Ci;
};

struct THostileOutcome {
    bool Passed = false;
    std::string Detail; // what was measured
};

struct THostileCase {
    const char* Name;
    const char* What;
    THostileOutcome (*Run)(const THostileSetup& setup);
};

const std::vector<THostileCase>& HostileCases();

// One request on a connection of its own from the loopback address `from`
// to 127.0.0.1:port, and the answer read until it is complete, the server
// closes, or `timeoutMs` has passed since connecting.
struct TReply {
    int Status = 0;        // 0: none
    bool Closed = false;   // the server closed without (more of) an answer
    bool TimedOut = false; // nothing within the time
    double Millis = 0;
    std::string Raw;
};
TReply Exchange(const std::string& from, int port, const std::string& request, int timeoutMs);

// One status line, one header block with one Content-Length, and a body of
// exactly that length.
bool WellFormed(const std::string& raw);

// Raises this process's open-file limit to its hard limit; the crowds hold
// thousands of sockets.
void RaiseFileLimit();
