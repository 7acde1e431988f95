/*
 * Passes start and stop straight to the listener; neither coroutine ever suspends.
 */
#include "ListeningDiscovery.h"

#include "MasterDiscovery.h"

ListeningDiscovery::ListeningDiscovery(MasterDiscovery *listener)
    : _listener(listener) {}

QCoro::Task<> ListeningDiscovery::start() {
    // The returned bool is dropped, so awaiting this does not prove listening began.
    if (_listener) _listener->start();
    co_return;
}

QCoro::Task<> ListeningDiscovery::stop() {
    if (_listener) _listener->stop();
    co_return;
}
