#pragma once

#include "DiscoveryHook.h"

#include <QPointer>

class MasterDiscovery;

// The client's discovery: the UDP listener of the masters' announcements. The
// listener belongs to the client; once it is gone, start and stop do nothing.
class ListeningDiscovery : public DiscoveryHook {
public:
    explicit ListeningDiscovery(MasterDiscovery *listener);

    // Binds the listener (replacing a running one); a failed bind leaves
    // discovery off, with its debug line.
    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;

private:
    QPointer<MasterDiscovery> _listener;
};
