#pragma once
// Answers host-name look-ups from a table instead of the system's resolver,
// for the life of the object, and keeps the names asked for.

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "platform/HostLookup.h"

class TFakeHostLookup final : public IHostLookup {
public:
    TFakeHostLookup() : previous(SetHostLookup(this)) {}
    ~TFakeHostLookup() override { SetHostLookup(previous); }
    TFakeHostLookup(const TFakeHostLookup&) = delete;
    TFakeHostLookup& operator=(const TFakeHostLookup&) = delete;

    int Start(const QString& name, QObject* receiver, TAnswer answer) override
    {
        asked.append(name);
        const int id = ++lastId;
        pending->insert(id);
        QTimer::singleShot(0, receiver, [live = pending, id, answer, addresses = hosts.value(name)] {
            if (live->remove(id)) {
                answer(addresses);
            }
        });
        return id;
    }
    void Abort(int id) override { pending->remove(id); }

    // Names not in the table do not resolve.
    QMap<QString, QList<THostAddress>> hosts{{"localhost", {THostAddress::LocalHost()}}};
    QStringList asked;

private:
    IHostLookup* previous;
    int lastId = 0;
    // Shared with the queued answers, which may outlive this object.
    std::shared_ptr<QSet<int>> pending = std::make_shared<QSet<int>>();
};
