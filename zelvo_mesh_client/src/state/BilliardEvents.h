#pragma once

#include "state/MasterState.h"
#include "state/StateChange.h"

#include "utils/FieldValue.h"

#include <QJsonValue>

namespace masterstate {

// BILLIARD_UPDATED, and the session of a billiard action's answer: a list
// (or an object holding "billiard_sessions" as a list) replaces every session;
// any other object is one session (its "session" object, else itself), which
// replaces the session with its id in place or is appended; a session without
// an id, or any other payload, changes nothing. Elements of a list that are
// not objects are skipped; a session that cannot be read throws (the
// dispatcher logs it and carries on).
StateChange applyBilliardUpdated(MasterState &state, const FieldValue &payload);

} // namespace masterstate
