/*
 * Checks THostAddress parsing, printing and socket-address conversion, then the system
 * IHostLookup. The look-up test expects names to resolve later, through the event loop, and
 * expects aborted or orphaned look-ups never to call back. It waits with QTest::qWaitFor because
 * the answers arrive only once events are processed.
 */
#include "platform/HostAddress.h"
#include "platform/HostLookup.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>

TEST(HostAddress, ReadsTheNumericFormsAndNothingElse)
{
    using F = THostAddress::TFamily;
    struct Case {
        const char* text;
        F family;
        const char* shown;
    };
    // Only numeric forms parse. Each of these gives family None and an empty string: an octet over
    // 255, a short dotted form, a host name, empty text, an empty or unknown scope after %, or
    // trailing whitespace.
    const Case cases[] = {
        {"127.0.0.1", F::IPv4, "127.0.0.1"},
        {"0.0.0.0", F::IPv4, "0.0.0.0"},
        {"255.255.255.255", F::IPv4, "255.255.255.255"},
        {"::1", F::IPv6, "::1"},
        {"fe80::1%1", F::IPv6, "fe80::1%1"},
        {"::ffff:10.0.0.1", F::IPv6, "::ffff:10.0.0.1"},
        {"256.1.1.1", F::None, ""},
        {"1.2.3", F::None, ""},
        {"localhost", F::None, ""},
        {"", F::None, ""},
        {"::1%", F::None, ""},
        {"fe80::1%no-such-interface", F::None, ""},
        {"1.2.3.4 ", F::None, ""},
    };
    for (const Case& c : cases) {
        const THostAddress address{QString::fromLatin1(c.text)};
        EXPECT_EQ(address.Family(), c.family) << c.text;
        EXPECT_EQ(address.ToString(), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST(HostAddress, GoesToAndFromASocketAddressUnchanged)
{
    for (const THostAddress& address :
         {THostAddress::LocalHost(), THostAddress::AnyIPv6(), THostAddress(QStringLiteral("fe80::2%1")),
          THostAddress(QStringLiteral("192.0.2.7"))}) {
        sockaddr_storage storage{};
        // ToSocketAddress returns the length it filled in, so zero means nothing was written.
        ASSERT_GT(address.ToSocketAddress(8080, storage), 0u) << address.ToString().toStdString();
        // The port sits in a different field for IPv4 and IPv6, so the stored family picks which
        // one to read; ntohs turns it back from network order.
        const auto* port = storage.ss_family == AF_INET ? &reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                                        : &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port;
        EXPECT_EQ(ntohs(*port), 8080);
        // Converting back must give an equal address, including the link-local one with a scope.
        EXPECT_EQ(THostAddress::FromSocketAddress(reinterpret_cast<sockaddr*>(&storage)), address);
    }
    EXPECT_EQ(THostAddress::LocalHost().ToString(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(THostAddress::AnyIPv4().IsAny());
    EXPECT_TRUE(THostAddress::AnyIPv6().IsAny());
    EXPECT_FALSE(THostAddress::LocalHost().IsAny());
    // A default address has no family, so it is neither "any" address and yields no socket
    // address.
    EXPECT_FALSE(THostAddress().IsAny());
    sockaddr_storage storage{};
    EXPECT_EQ(THostAddress().ToSocketAddress(1, storage), 0u);
}

namespace {

// Counts answers and keeps the last list, so a test can tell "never answered" from "answered with
// nothing".
struct TAnswers {
    int count = 0;
    QList<THostAddress> last;
};

} // namespace

// The system's resolver, asked only for names it answers from the hosts file
// or without asking at all. The answer comes later on the receiver's thread;
// an aborted look-up and one whose receiver is gone answer nothing.
TEST(SystemHostLookup, AnswersLaterAndOnlyWhenStillWanted)
{
    // Passing nullptr must hand back the same object HostLookup() returns; anything else means
    // another test's look-up is still installed.
    ASSERT_EQ(SetHostLookup(nullptr), &HostLookup()) << "a test left its look-up in place";
    IHostLookup& lookup = HostLookup();

    QObject receiver;
    TAnswers found;
    lookup.Start(QStringLiteral("localhost"), &receiver, [&](const QList<THostAddress>& addresses) {
        ++found.count;
        found.last = addresses;
    });
    // The answer must not arrive inside Start, only later from the event loop.
    EXPECT_EQ(found.count, 0) << "answered from within Start";

    TAnswers empty;
    lookup.Start(QString(), &receiver, [&](const QList<THostAddress>& addresses) {
        ++empty.count;
        empty.last = addresses;
    });

    // The look-up holds its answer until it is over, answered or not: once
    // the token is gone nothing is left that could still answer.
    auto abortedToken = std::make_shared<int>();
    // The weak pointer expires only when the handler holding the token is destroyed, which shows
    // the look-up has let go of it.
    const std::weak_ptr<int> abortedOver = abortedToken;
    TAnswers aborted;
    const int abortedId = lookup.Start(QStringLiteral("localhost"), &receiver,
                                       [&, token = std::move(abortedToken)](const QList<THostAddress>&) {
                                           ++aborted.count;
                                       });
    lookup.Abort(abortedId);

    auto orphanedToken = std::make_shared<int>();
    const std::weak_ptr<int> orphanedOver = orphanedToken;
    TAnswers orphaned;
    auto gone = std::make_unique<QObject>();
    lookup.Start(QStringLiteral("localhost"), gone.get(),
                 [&, token = std::move(orphanedToken)](const QList<THostAddress>&) { ++orphaned.count; });
    // Destroying the receiver right after Start orphans the look-up; its handler must then never
    // run.
    gone.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return found.count > 0 && empty.count > 0; }, 5000));
    EXPECT_TRUE(found.last.contains(THostAddress::LocalHost()));
    EXPECT_TRUE(empty.last.isEmpty());
    // Counts are read only after both tokens expire, so a late answer from the aborted or orphaned
    // look-up would already have been counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return abortedOver.expired() && orphanedOver.expired(); }, 5000))
        << "an aborted or orphaned look-up never finished";
    // Exactly one answer each; a repeated answer would show here.
    EXPECT_EQ(found.count, 1);
    EXPECT_EQ(empty.count, 1);
    EXPECT_EQ(aborted.count, 0);
    EXPECT_EQ(orphaned.count, 0);
}
