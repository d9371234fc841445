#pragma once
// The listening socket of the records server: one of its own, held alone, or
// the one a service manager opened and handed over.

#include <string>

// Opens a TCP socket listening on address:port (port 0 picks a free one).
// The port is held alone: a second server on it fails here rather than share
// the connections, and with them the records, with the first. Raises
// std::runtime_error saying why it could not.
int OpenListenSocket(const std::string& address, int port);

// The listening socket passed by the socket-activation protocol (LISTEN_PID
// naming this process, LISTEN_FDS at least 1, the socket at descriptor 3), or
// -1 when none was. The variables are cleared so that no child takes them for
// its own. Raises std::runtime_error when descriptor 3 is no listening socket.
int HandedOverSocket();

struct TSocketAddress {
    std::string Address; // numeric, IPv6 in brackets
    int Port = 0;
};

TSocketAddress LocalAddress(int fd);
