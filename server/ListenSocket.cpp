/*
 * Opens the records server's TCP listening socket in one of two ways: by binding a numeric IPv4 or
 * IPv6 address itself, or by taking descriptor 3 from a service manager through the
 * socket-activation variables. Both ways end with the socket made non-blocking. Every failure
 * becomes a std::runtime_error carrying the system's error text. LocalAddress reads back where the
 * socket is bound, which gives the real port after asking for port 0.
 */
#include "ListenSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The error number is passed in rather than read here, because the callers close a descriptor
// first and close may change errno.
[[noreturn]] void Fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

void MakeNonBlocking(int fd)
{
    // Several network threads wait on the one socket; a blocking accept()
    // would hold a thread whose turn another took.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        Fail("cannot make the listening socket non-blocking", errno);
    }
}

} // namespace

int OpenListenSocket(const std::string& address, int port)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v6;
    } else {
        throw std::runtime_error("cannot listen on " + address + ": not a numeric IPv4 or IPv6 address");
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("cannot create a socket", errno);
    }
    // SO_REUSEADDR lets a restart bind while old connections linger in
    // TIME_WAIT; it never lets two listeners share the port. SO_REUSEPORT,
    // which would, is left off.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        // errno is saved before close, which could overwrite it.
        const int error = errno;
        close(fd);
        if (error == EADDRINUSE) {
            throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) +
                                     ": the port is taken, is another records server running?");
        }
        Fail("cannot listen on " + address + ":" + std::to_string(port), error);
    }
    if (listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        close(fd);
        Fail("cannot listen on " + address + ":" + std::to_string(port), error);
    }
    MakeNonBlocking(fd);
    return fd;
}

int HandedOverSocket()
{
    // The socket-activation protocol places the first passed descriptor at 3, just after standard
    // input, output and error.
    constexpr int FirstHandedOver = 3;
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    // LISTEN_PID must equal this process's id, so variables inherited unchanged from a parent
    // process are ignored.
    if (pid == nullptr || fds == nullptr || std::strtol(pid, nullptr, 10) != getpid() ||
        std::strtol(fds, nullptr, 10) < 1) {
        return -1;
    }
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    int listening = 0;
    socklen_t size = sizeof listening;
    // SO_ACCEPTCONN is nonzero only for a socket in the listening state. A regular file or a
    // connected socket at descriptor 3 is rejected here.
    if (getsockopt(FirstHandedOver, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
        throw std::runtime_error("descriptor 3, handed over as a listening socket, is none");
    }
    // Close-on-exec is set so children do not inherit the socket, matching SOCK_CLOEXEC on sockets
    // opened here.
    fcntl(FirstHandedOver, F_SETFD, FD_CLOEXEC);
    MakeNonBlocking(FirstHandedOver);
    return FirstHandedOver;
}

TSocketAddress LocalAddress(int fd)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    TSocketAddress result;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return result;
    }
    // INET6_ADDRSTRLEN fits either text form. IPv6 is bracketed so that joining on a port, as in
    // [::1]:8080, stays unambiguous. A failed getsockname gives an empty address and port 0.
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        result.Address = std::string("[") + text + "]";
        result.Port = ntohs(v6->sin6_port);
    } else {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        result.Address = text;
        result.Port = ntohs(v4->sin_port);
    }
    return result;
}
