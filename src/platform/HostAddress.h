#pragma once
// An IPv4 or IPv6 host address as the socket layer and the resolver hand it
// about: the raw bytes in network order and, for IPv6, the scope.

#include <QString>
#include <array>
#include <cstdint>
#include <sys/socket.h>

class THostAddress {
public:
    enum class TFamily { None, IPv4, IPv6 };

    THostAddress() = default;
    // The numeric forms only (a.b.c.d, or IPv6 with an optional %scope);
    // anything else gives the null address.
    explicit THostAddress(const QString& text);

    static THostAddress AnyIPv4();
    static THostAddress AnyIPv6();
    static THostAddress LocalHost();
    // Host byte order, as in 0x7f000001.
    static THostAddress FromIPv4(std::uint32_t value);
    // From an AF_INET or AF_INET6 socket address; null for any other family.
    static THostAddress FromSocketAddress(const sockaddr* address);

    TFamily Family() const { return family; }
    bool IsNull() const { return family == TFamily::None; }
    bool IsAny() const;

    // Fills a socket address with this address and port; returns its length,
    // or 0 for the null address.
    socklen_t ToSocketAddress(std::uint16_t port, sockaddr_storage& storage) const;
    QString ToString() const;

    bool operator==(const THostAddress& other) const = default;

private:
    TFamily family = TFamily::None;
    std::array<std::uint8_t, 16> bytes{};
    std::uint32_t scope = 0;
};
