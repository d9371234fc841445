#include "platform/HostLookup.h"
#include "platform/Replaceable.h"

#include <QHostInfo>

namespace {

class TSystemHostLookup final : public IHostLookup {
public:
    int Start(const QString& name, QObject* receiver, TAnswer answer) override
    {
        return QHostInfo::lookupHost(name, receiver, [answer = std::move(answer)](const QHostInfo& info) {
            answer(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
        });
    }
    void Abort(int id) override { QHostInfo::abortHostLookup(id); }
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
