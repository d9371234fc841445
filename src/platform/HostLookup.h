#pragma once
// Host-name look-up: asks the system's resolver off the GUI thread and hands
// the answer back on it. Behind an interface so that tests and fuzzing never
// reach the system's resolver.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/HostAddress.h"

class IHostLookup {
public:
    // The addresses found for the name; empty when it could not be resolved.
    using TAnswer = std::function<void(const QList<THostAddress>& addresses)>;

    virtual ~IHostLookup() = default;
    // Starts resolving name. The answer arrives later, from the event loop of
    // the receiver's thread, never from within Start, and not at all once the
    // receiver is gone or Abort was called with the returned id.
    virtual int Start(const QString& name, QObject* receiver, TAnswer answer) = 0;
    virtual void Abort(int id) = 0;
};

IHostLookup& HostLookup();
// Replaces the service (nullptr puts the real one back). Returns the previous one.
IHostLookup* SetHostLookup(IHostLookup* lookup);
