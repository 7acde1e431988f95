#pragma once

#include "link/EventDispatcher.h"

#include "state/MasterState.h"
#include "state/StateChange.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>

// The one table of the events the master pushes: which part takes each, and
// how it takes the payload.
namespace masterevents {

// A state applier of state/: writes the event into the state.
using StateApplier = StateChange (*)(MasterState &, const FieldValue &);

// The link's own events. None of them notifies through the dispatcher: each
// notifies itself when it changed something.
struct LinkHandlers {
    std::function<void()> pong;
    std::function<void()> ping;
    std::function<void(const QJsonObject &)> leaseRefreshed;
    // The payload when it is an object, else an empty one.
    std::function<void(const QJsonObject &)> sessionRevoked;
};

// Applies a state event and announces what it changed; the dispatcher then
// notifies once (also when the payload changed nothing).
using StateSink = std::function<void(StateApplier, const FieldValue &)>;

void addAll(EventDispatcher &dispatcher, const LinkHandlers &link, const StateSink &applyState);

} // namespace masterevents
