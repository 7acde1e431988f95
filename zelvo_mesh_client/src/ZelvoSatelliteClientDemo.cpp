// The facade's demo mode: entering it, and leaving it with the link.
#include "ZelvoSatelliteClient.h"

#include "LinkRecovery.h"
#include "StartDetached.h"
#include "demo/DemoMode.h"
#include "link/EventStream.h"
#include "link/LinkSession.h"
#include "state/StateChange.h"

#include "utils/ZelvoClock.h"
#include "utils/ZelvoCurrency.h"

void ZelvoSatelliteClient::enterDemoMode(DemoModeOptions options) {
    if (isDisposed()) return;
    // The state and the session first: the session's next generation turns
    // away what the live master still answers, and with reconnection stopped
    // the stream's close below schedules nothing.
    _applyToState([this, &options](MasterState &) {
        _demo->enter(ZelvoClock::now(), options);
        return StateChange{};
    });
    _options.recovery->cancelReconnect();
    startDetached(_stream->close());
    startDetached(stopDiscovery());

    _lastDispatchedLineIds.reset();
    _lastSkippedNoneStationIds.clear();
    _lastRpcError.reset();
    _safeNotifyListeners();
}

void ZelvoSatelliteClient::_leaveDemo() {
    // The session notifies when its connection or disconnect has moved on.
    _applyToState([this](MasterState &) {
        _demo->leave(ZelvoCurrency::defaultSymbol());
        return StateChange{};
    });
    _lastDispatchedLineIds.reset();
    _lastSkippedNoneStationIds.clear();
}
