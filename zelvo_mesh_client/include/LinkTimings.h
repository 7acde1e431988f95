#pragma once

#include <chrono>

// Waits and periods of the link; the defaults are the production values.
struct LinkTimings {
    std::chrono::milliseconds authDeadline{8000};       // whole authentication request
    std::chrono::milliseconds requestDeadline{8000};    // snapshot refresh, every write
    std::chrono::milliseconds wsConnectLimit{8000};     // opening the event stream
    std::chrono::milliseconds heartbeatInterval{30000}; // PING period
    std::chrono::milliseconds pongTimeout{75000};       // link dropped when longer without PONG
    std::chrono::milliseconds wsCloseGrace{1000};       // wait for the close handshake
    std::chrono::milliseconds reconnectStep{4000};      // retry delay per attempt (1 to 3 steps)
    std::chrono::milliseconds failoverProbeDeadline{4000};
    std::chrono::milliseconds healthProbeDeadline{450};
    std::chrono::milliseconds discoveryPrunePeriod{5000};
    std::chrono::milliseconds discoverySilenceLimit{25000};
    // Replay of writes still queued while the link is up: the first try after
    // this long, each later one twice as long, up to the limit.
    std::chrono::milliseconds outboxReplayRetry{5000};
    std::chrono::milliseconds outboxReplayRetryLimit{30000};
};
