#include "platform/HostLookup.h"
#include "platform/Replaceable.h"

#include <QPointer>
#include <QSet>
#include <QThread>
#include <memory>
#include <netdb.h>
#include <thread>

namespace {

// Blocking: the system's resolver may take as long as its configuration lets it.
QList<THostAddress> Resolve(const QByteArray& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QList<THostAddress> addresses;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        const THostAddress address = THostAddress::FromSocketAddress(entry->ai_addr);
        if (!address.IsNull() && !addresses.contains(address)) {
            addresses.append(address);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

// Each look-up runs on a thread of its own, detached so that a resolver that
// hangs holds up neither the window nor the exit. The answer travels back
// through a relay object that only the queued answer deletes, so the thread
// never posts to an object that may be gone; the receiver itself is checked
// on its own thread.
class TSystemHostLookup final : public IHostLookup {
public:
    int Start(const QString& name, QObject* receiver, TAnswer answer) override
    {
        const int id = ++lastId;
        pending.insert(id);
        auto* relay = new QObject;
        if (relay->thread() != receiver->thread()) {
            relay->moveToThread(receiver->thread());
        }
        std::thread([relay, name = name.toUtf8(), id, target = QPointer<QObject>(receiver), live = &pending,
                     answer = std::move(answer)] {
            QList<THostAddress> addresses = name.isEmpty() || name.contains('\0') ? QList<THostAddress>()
                                                                                  : Resolve(name);
            QMetaObject::invokeMethod(
                relay,
                [relay, id, target, live, answer, addresses = std::move(addresses)] {
                    relay->deleteLater();
                    if (live->remove(id) && target) {
                        answer(addresses);
                    }
                },
                Qt::QueuedConnection);
        }).detach();
        return id;
    }

    void Abort(int id) override { pending.remove(id); }

private:
    int lastId = 0;
    // Look-ups whose answer is still wanted; touched on the receivers' thread only.
    QSet<int> pending;
};

TSystemHostLookup systemLookup;
TReplaceable<IHostLookup> lookupService(systemLookup);

} // namespace

IHostLookup& HostLookup()
{
    return lookupService.Get();
}

IHostLookup* SetHostLookup(IHostLookup* lookup)
{
    return lookupService.Set(lookup);
}
