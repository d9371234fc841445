#pragma once
// A non-blocking TCP socket whose progress arrives as signals on the thread
// that owns it (the GUI thread), with errors reported as Windows Sockets codes
// so that the texts the program shows stay the ones it was written with.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <array>

#include "platform/HostAddress.h"

class QSocketNotifier;

class TSocket : public QObject {
    Q_OBJECT
public:
    explicit TSocket(QObject* parent = nullptr);
    ~TSocket() override;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    // Opens a socket bound to localAddress (port chosen by the system) and starts
    // connecting to address:port. Returns 0 when the attempt is under way; its
    // outcome arrives later through Connected. Any other value is the code of an
    // error that kept the attempt from starting; the socket is then closed.
    int Connect(const THostAddress& localAddress, const THostAddress& address, quint16 port);

    // Queues the bytes and writes what the system takes at once; the rest goes
    // out as the socket drains. DataSent follows once everything is written.
    // Returns false (and closes nothing) when the socket is not open.
    bool Send(const QByteArray& data);

    // The piece that DataAvailable announced, at most PieceSize bytes. Valid
    // until control returns to the event loop; nothing is kept beyond it.
    QByteArrayView Receive() const;

    // One read takes at most this much. Whatever else the system holds waits
    // for the next turn of the event loop, so a server that sends without end
    // neither freezes the window nor fills the memory.
    static constexpr qsizetype PieceSize = 8192;

    // Closes the socket at once. Safe to call from within any of its signals;
    // no signal follows.
    void Close();

    bool IsOpen() const { return fd >= 0; }

signals:
    // The connection attempt ended: 0 when established, else the error code.
    void Connected(int error);
    // Everything given to Send has been handed to the system.
    void DataSent();
    // A piece has been read and waits in Receive.
    void DataAvailable();
    // The peer closed the connection (0) or it broke (the error code). The
    // socket is already closed when this arrives.
    void Closed(int error);

private:
    void OnWritable();
    void OnReadable();
    void FlushOutgoing();
    void Shutdown();

    int fd = -1;
    bool connecting = false;
    QByteArray outgoing;
    std::array<char, PieceSize> piece{};
    qsizetype pieceSize = 0;
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
};

// The Windows Sockets code for a system error number. Numbers without an
// equivalent are passed through unchanged.
int WinSockError(int systemError);

// The text shown for a Windows Sockets error code.
QString SocketErrorText(int code);
