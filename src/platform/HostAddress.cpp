/*
 * Converts host addresses between numeric text, socket address structures and the raw
 * network-order bytes the class keeps, using the system's inet_pton, inet_ntop and byte-order
 * calls. The text constructor sets the family only once the text has parsed, so any text that
 * fails leaves the default null address. ToSocketAddress and ToString turn a null address into a
 * zero length and an empty text.
 */
#include "platform/HostAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>

THostAddress::THostAddress(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // Only IPv6 text can hold a colon, so a colon alone picks the family; any other text goes to
    // inet_pton as IPv4, which takes only the dotted a.b.c.d form.
    if (latin.contains(':')) {
        QByteArray numeric = latin;
        std::uint32_t scopeId = 0;
        if (const qsizetype percent = latin.indexOf('%'); percent >= 0) {
            numeric = latin.left(percent);
            const QByteArray name = latin.mid(percent + 1);
            bool isNumber = false;
            scopeId = name.toUInt(&isNumber);
            // A scope that is not a number is taken as an interface name; an unknown name gives
            // index 0.
            if (!isNumber) {
                scopeId = if_nametoindex(name.constData());
            }
            // An empty scope, as in "fe80::1%", or a scope of 0 leaves the address null rather
            // than unscoped.
            if (name.isEmpty() || scopeId == 0) {
                return;
            }
        }
        in6_addr parsed{};
        if (inet_pton(AF_INET6, numeric.constData(), &parsed) == 1) {
            family = TFamily::IPv6;
            std::memcpy(bytes.data(), &parsed, 16);
            scope = scopeId;
        }
        return;
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, latin.constData(), &parsed) == 1) {
        family = TFamily::IPv4;
        std::memcpy(bytes.data(), &parsed, 4);
    }
}

THostAddress THostAddress::AnyIPv4()
{
    return FromIPv4(INADDR_ANY);
}

THostAddress THostAddress::AnyIPv6()
{
    THostAddress address;
    address.family = TFamily::IPv6;
    return address;
}

THostAddress THostAddress::LocalHost()
{
    return FromIPv4(INADDR_LOOPBACK);
}

THostAddress THostAddress::FromIPv4(std::uint32_t value)
{
    THostAddress address;
    address.family = TFamily::IPv4;
    // The bytes are kept in network order: 0x7f000001 becomes 127, 0, 0, 1.
    const std::uint32_t network = htonl(value);
    std::memcpy(address.bytes.data(), &network, 4);
    return address;
}

THostAddress THostAddress::FromSocketAddress(const sockaddr* socketAddress)
{
    THostAddress address;
    if (socketAddress == nullptr) {
        return address;
    }
    if (socketAddress->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(socketAddress);
        address.family = TFamily::IPv4;
        std::memcpy(address.bytes.data(), &in->sin_addr, 4);
    } else if (socketAddress->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(socketAddress);
        address.family = TFamily::IPv6;
        std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
        address.scope = in6->sin6_scope_id;
    }
    return address;
}

bool THostAddress::IsAny() const
{
    if (family == TFamily::None) {
        return false;
    }
    // Only the family's own bytes are checked and the scope is ignored, so "::" with a scope still
    // counts as any.
    const std::size_t length = family == TFamily::IPv4 ? 4 : 16;
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

socklen_t THostAddress::ToSocketAddress(std::uint16_t port, sockaddr_storage& storage) const
{
    // Zeroed first so that every field not set below, such as the IPv6 flow label, is 0.
    std::memset(&storage, 0, sizeof storage);
    if (family == TFamily::IPv4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        std::memcpy(&in->sin_addr, bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    if (family == TFamily::IPv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, bytes.data(), 16);
        in6->sin6_scope_id = scope;
        return sizeof(sockaddr_in6);
    }
    return 0;
}

QString THostAddress::ToString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (family == TFamily::IPv4) {
        inet_ntop(AF_INET, bytes.data(), text, sizeof text);
    } else if (family == TFamily::IPv6) {
        inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
        // The scope is written as its number even when it was given as an interface name, so the
        // text parses back to an equal address.
        if (scope != 0) {
            return QString::fromLatin1(text) + QLatin1Char('%') + QString::number(scope);
        }
    }
    return QString::fromLatin1(text);
}
