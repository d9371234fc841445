/*
 * TSocket wraps a non-blocking stream socket whose progress is driven by Qt socket notifiers on
 * the owning thread. Connect creates, binds and starts connecting; the write notifier reports when
 * the attempt ends, and OnWritable reads the outcome, swaps to a read notifier and emits
 * Connected. Send queues bytes for FlushOutgoing and leaves DataSent to a later writability.
 * OnReadable hands out one piece per activation, and on end of stream or error it tears down and
 * emits Closed. Shutdown is the single teardown every path shares, and WinSockError and
 * SocketErrorText turn system errors into Windows Sockets codes and their texts.
 */
#include "platform/Socket.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Errors that answer the connection attempt rather than prevent it; they are
// reported the way a refusal from the far end would be.
bool IsConnectOutcome(int error)
{
    // These failures go out later through Connected rather than as Connect's return value; for
    // example ECONNREFUSED arrives as Connected(10061).
    return error == ECONNREFUSED || error == ETIMEDOUT || error == ENETUNREACH || error == EHOSTUNREACH
           || error == ECONNRESET;
}

} // namespace

TSocket::TSocket(QObject* parent) : QObject(parent) {}

TSocket::~TSocket()
{
    // Closes the descriptor and schedules the notifiers for deletion; no signal is emitted from
    // here.
    Shutdown();
}

int TSocket::Connect(const THostAddress& localAddress, const THostAddress& address, quint16 port)
{
    // A repeated Connect first drops the previous descriptor, its notifiers and any unsent bytes.
    Shutdown();
    sockaddr_storage remote{};
    const socklen_t remoteLength = address.ToSocketAddress(port, remote);
    // A zero length from ToSocketAddress is reported as an unsupported address family (10047).
    if (remoteLength == 0) {
        return WinSockError(EAFNOSUPPORT);
    }
    // The "any" address of the other family binds to the any address of the target's.
    THostAddress local = localAddress;
    // For example, an IPv6 any address with an IPv4 target becomes the IPv4 any address; a
    // specific local address of the other family is left as it is and fails below.
    if (local.Family() != address.Family() && local.IsAny()) {
        local = address.Family() == THostAddress::TFamily::IPv4 ? THostAddress::AnyIPv4() : THostAddress::AnyIPv6();
    }
    sockaddr_storage localStorage{};
    const socklen_t localLength = local.ToSocketAddress(0, localStorage);
    if (localLength == 0 || localStorage.ss_family != remote.ss_family) {
        return WinSockError(EAFNOSUPPORT);
    }

    // Non-blocking, so connect returns at once with EINPROGRESS; close-on-exec keeps the
    // descriptor out of started programs.
    fd = ::socket(remote.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return WinSockError(errno);
    }
    // Port 0 was written into localStorage, so the system picks the local port.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&localStorage), localLength) != 0) {
        const int error = errno;
        Shutdown();
        return WinSockError(error);
    }
    // Set before connect so that Send refuses data and OnWritable treats the first writability as
    // the attempt's outcome.
    connecting = true;
    // EINPROGRESS is the normal pending case and falls through to the notifier.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), remoteLength) != 0 && errno != EINPROGRESS) {
        const int error = errno;
        if (!IsConnectOutcome(error)) {
            Shutdown();
            return WinSockError(error);
        }
        // Deliver the answer later, like any other outcome of the attempt.
        const int attempt = fd;
        // The zero-delay timer keeps Connected from being emitted inside Connect. The check drops
        // the report if Close or another Connect has happened since, because Shutdown clears
        // connecting.
        QTimer::singleShot(0, this, [this, attempt, error] {
            if (connecting && fd == attempt) {
                Shutdown();
                emit Connected(WinSockError(error));
            }
        });
        return 0;
    }
    // Writability tells that the attempt has ended, successfully or not.
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(writeNotifier, &QSocketNotifier::activated, this, &TSocket::OnWritable);
    return 0;
}

bool TSocket::Send(const QByteArray& data)
{
    // Before Connected(0) there is no connection to write to.
    if (fd < 0 || connecting) {
        return false;
    }
    outgoing.append(data);
    FlushOutgoing();
    // DataSent always comes from the event loop, never from inside Send.
    writeNotifier->setEnabled(true);
    return true;
}

QByteArrayView TSocket::Receive() const
{
    // pieceSize is non-zero only while DataAvailable is being emitted, so outside that signal the
    // view is empty.
    return {piece.data(), pieceSize};
}

void TSocket::Close()
{
    Shutdown();
}

void TSocket::OnWritable()
{
    if (connecting) {
        connecting = false;
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the non-blocking connect; if getsockopt itself fails, its
        // own errno is reported instead.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error != 0) {
            Shutdown();
            emit Connected(WinSockError(error));
            return;
        }
        // A connected socket is almost always writable, so the notifier would fire endlessly; Send
        // turns it back on.
        writeNotifier->setEnabled(false);
        readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(readNotifier, &QSocketNotifier::activated, this, &TSocket::OnReadable);
        emit Connected(0);
        return;
    }
    FlushOutgoing();
    // While bytes remain, the notifier stays on and the next writability continues the flush;
    // DataSent comes only once the queue is empty.
    if (outgoing.isEmpty() && writeNotifier != nullptr) {
        writeNotifier->setEnabled(false);
        emit DataSent();
    }
}

void TSocket::OnReadable()
{
    ssize_t got = 0;
    do {
        // Reads at most PieceSize bytes; anything left makes the read notifier fire again on a
        // later turn.
        got = ::recv(fd, piece.data(), piece.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        pieceSize = static_cast<qsizetype>(got);
        emit DataAvailable();
        // Reset after the signal returns, so the piece is not offered again.
        pieceSize = 0;
        return;
    }
    // A wake-up with nothing to read yet is not an end.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    // Nothing more will arrive.
    const int error = got == 0 ? 0 : WinSockError(errno);
    // Closed first, so that slots connected to Closed see IsOpen() false.
    Shutdown();
    emit Closed(error);
}

void TSocket::FlushOutgoing()
{
    while (!outgoing.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE return instead of a SIGPIPE
        // signal.
        const ssize_t sent = ::send(fd, outgoing.constData(), static_cast<size_t>(outgoing.size()), MSG_NOSIGNAL);
        if (sent >= 0) {
            // Partial sends drop only what was taken: 10000 queued bytes with 6000 sent leave 4000
            // for the next writability.
            outgoing.remove(0, static_cast<qsizetype>(sent));
        } else if (errno == EINTR) {
            continue;
        } else {
            // A broken connection shows itself on the reading side as well;
            // what could not be written is dropped.
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // On EAGAIN the rest stays queued for the write notifier.
                outgoing.clear();
            }
            return;
        }
    }
}

void TSocket::Shutdown()
{
    // deleteLater rather than delete, because Shutdown can run inside a notifier's own activated
    // slot, for example through Close called from a signal.
    for (QSocketNotifier** notifier : {&readNotifier, &writeNotifier}) {
        if (*notifier != nullptr) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // Clearing connecting also turns a pending deferred Connected report into a no-op.
    connecting = false;
    outgoing.clear();
}

// Maps errno values to Windows Sockets numbers; for example EAGAIN gives 10035, and both ESHUTDOWN
// and EPIPE give 10058. 0 stays 0, and unlisted values pass through unchanged.
int WinSockError(int systemError)
{
    switch (systemError) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN:
    case EPIPE: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    default: return systemError;
    }
}

// Codes with no case here, including any errno that WinSockError passed through unchanged, get the
// "Not a WinSock error" text.
QString SocketErrorText(int code)
{
    switch (code) {
    case 0: return QCoreApplication::translate("TSocket", "No Error");
    case 10004: return QCoreApplication::translate("TSocket", "Interrupted system call");
    case 10009: return QCoreApplication::translate("TSocket", "Bad file number");
    case 10013: return QCoreApplication::translate("TSocket", "Permission denied");
    case 10014: return QCoreApplication::translate("TSocket", "Bad address");
    case 10022: return QCoreApplication::translate("TSocket", "Invalid argument");
    case 10024: return QCoreApplication::translate("TSocket", "Too many open files");
    case 10035: return QCoreApplication::translate("TSocket", "Operation would block");
    case 10036: return QCoreApplication::translate("TSocket", "Operation now in progress");
    case 10037: return QCoreApplication::translate("TSocket", "Operation already in progress");
    case 10038: return QCoreApplication::translate("TSocket", "Socket operation on non-socket");
    case 10039: return QCoreApplication::translate("TSocket", "Destination address required");
    case 10040: return QCoreApplication::translate("TSocket", "Message too long");
    case 10041: return QCoreApplication::translate("TSocket", "Protocol wrong type for socket");
    case 10042: return QCoreApplication::translate("TSocket", "Protocol not available");
    case 10043: return QCoreApplication::translate("TSocket", "Protocol not supported");
    case 10044: return QCoreApplication::translate("TSocket", "Socket type not supported");
    case 10045: return QCoreApplication::translate("TSocket", "Operation not supported on socket");
    case 10046: return QCoreApplication::translate("TSocket", "Protocol family not supported");
    case 10047: return QCoreApplication::translate("TSocket", "Address family not supported by protocol family");
    case 10048: return QCoreApplication::translate("TSocket", "Address already in use");
    case 10049: return QCoreApplication::translate("TSocket", "Address not available");
    case 10050: return QCoreApplication::translate("TSocket", "Network is down");
    case 10051: return QCoreApplication::translate("TSocket", "Network is unreachable");
    case 10052: return QCoreApplication::translate("TSocket", "Network dropped connection on reset");
    case 10053: return QCoreApplication::translate("TSocket", "Connection aborted");
    case 10054: return QCoreApplication::translate("TSocket", "Connection reset by peer");
    case 10055: return QCoreApplication::translate("TSocket", "No buffer space available");
    case 10056: return QCoreApplication::translate("TSocket", "Socket is already connected");
    case 10057: return QCoreApplication::translate("TSocket", "Socket is not connected");
    case 10058: return QCoreApplication::translate("TSocket", "Can't send after socket shutdown");
    case 10059: return QCoreApplication::translate("TSocket", "Too many references: can't splice");
    case 10060: return QCoreApplication::translate("TSocket", "Connection timed out");
    case 10061: return QCoreApplication::translate("TSocket", "Connection refused");
    case 10062: return QCoreApplication::translate("TSocket", "Too many levels of symbolic links");
    case 10063: return QCoreApplication::translate("TSocket", "File name too long");
    case 10064: return QCoreApplication::translate("TSocket", "Host is down");
    case 10065: return QCoreApplication::translate("TSocket", "No route to host");
    case 10066: return QCoreApplication::translate("TSocket", "Directory not empty");
    case 10067: return QCoreApplication::translate("TSocket", "Too many processes");
    case 10068: return QCoreApplication::translate("TSocket", "Too many users");
    case 10069: return QCoreApplication::translate("TSocket", "Disc quota exceeded");
    case 10070: return QCoreApplication::translate("TSocket", "Stale NFS file handle");
    case 10071: return QCoreApplication::translate("TSocket", "Too many levels of remote in path");
    case 10091: return QCoreApplication::translate("TSocket", "Network sub-system is unusable");
    case 10092: return QCoreApplication::translate("TSocket", "WinSock DLL cannot support this application");
    case 10093: return QCoreApplication::translate("TSocket", "WinSock not initialized");
    case 11001: return QCoreApplication::translate("TSocket", "Host not found");
    case 11002: return QCoreApplication::translate("TSocket", "Non-authoritative host not found");
    case 11003: return QCoreApplication::translate("TSocket", "Non-recoverable error");
    case 11004: return QCoreApplication::translate("TSocket", "No Data");
    default: return QCoreApplication::translate("TSocket", "Not a WinSock error");
    }
}
