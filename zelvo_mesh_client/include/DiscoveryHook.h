#pragma once

#include <QCoro/QCoroTask>

// Listening for the masters' announcements on the local network. The client
// starts it when it has no master to connect to, and stops it once the link
// is up or the master is forgotten. (The subnet scan is the client's own, on
// the pairing screen's demand.)
class DiscoveryHook {
public:
    virtual ~DiscoveryHook() = default;

    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};
