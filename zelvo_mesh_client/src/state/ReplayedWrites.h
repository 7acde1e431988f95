#pragma once

#include "requests/OutboxReplayApplication.h"
#include "state/MasterState.h"
#include "state/StateChange.h"

// What a write the offline outbox replayed changes in the client's copy of
// the master's state: a kitchen bump, toggle or recall through the kitchen
// appliers, a table's lines and version from its answer.
namespace masterstate {

// Throws the reading-error type when the answer's lines cannot be read
// as a list (the replay then pauses); a line it cannot read is kept aside
// with the table's unreadable lines.
StateChange applyReplayedWrite(MasterState &state, const OutboxReplayApplication &application);

} // namespace masterstate
