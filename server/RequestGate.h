#pragma once
// Stands between the clients and the HTTP library: takes every connection on
// the listening socket, passes a client's bytes on only as far as a request
// screen finds them sound, and carries the library's answers back. The
// library reads each connection from a socket pair of its own, so it never
// holds a header before its limits are checked, and a refused request is
// answered here, once, after every answer before it.

#include "RequestScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>

class TRequestGate {
public:
    // Hands the library its end of a connection; false when it will not
    // serve it, in which case it has closed it.
    using TAdd = std::function<bool(int fd, const sockaddr* address, socklen_t length)>;
    // Reports a refusal: the client's address and the refused request.
    using TReport = std::function<void(const std::string& address, const TRequestScreen& screen,
                                       const TRefusal& refusal)>;

    // At most `ceiling` connections at once and `perAddress` from one address;
    // more wait in the listening queue, or are closed at once.
    TRequestGate(const TScreenLimits& limits, unsigned ceiling, unsigned perAddress, TAdd add, TReport report);
    ~TRequestGate();
    TRequestGate(const TRequestGate&) = delete;
    TRequestGate& operator=(const TRequestGate&) = delete;

    // Takes over the listening socket and serves it from a thread of its own.
    void Start(int listenSocket);
    // Closes every connection and the listening socket.
    void Stop();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl;
};

// The bytes of a refusal as written to the client, the connection closed after it.
std::string RefusalAnswer(const TRefusal& refusal);
