#pragma once

#include <QCoro/QCoroTask>

// Finding masters on the local network (their UDP announcements, the subnet
// scan). The client starts it when it has no master to connect to, and stops
// it once the link is up or the master is forgotten.
class DiscoveryHook {
public:
    virtual ~DiscoveryHook() = default;

    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    // A subnet scan is under way.
    virtual bool isScanningSubnet() const = 0;
};

// Until discovery is built: finds nothing.
class NoDiscoveryHook : public DiscoveryHook {
public:
    QCoro::Task<> start() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    bool isScanningSubnet() const override { return false; }
};
