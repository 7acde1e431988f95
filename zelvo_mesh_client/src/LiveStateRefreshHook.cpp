// Temporary body of the snapshot refresh, which the stock event starts. The
// refresh itself (HTTP snapshot, else a request over the event stream) comes
// with the reconnect and refresh work, which replaces this file.
#include "ZelvoSatelliteClient.h"

QCoro::Task<> ZelvoSatelliteClient::refreshSnapshot() {
    _noteHookCall("refreshSnapshot");
    co_return;
}
