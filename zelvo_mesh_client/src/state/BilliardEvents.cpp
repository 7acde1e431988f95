/*
 * Turns a billiard payload into a new session list for the state. A list replaces everything,
 * while a single session is merged into a copy of the current list, which is then set back whole.
 * Each path returns an empty StateChange, so nothing is announced from here.
 */
#include "state/BilliardEvents.h"

#include "utils/MapReader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QList<BilliardSession> readSessions(const FieldList &list) {
    QList<BilliardSession> sessions;
    sessions.reserve(list.size());
    for (const FieldValue &element : list)
        if (element.isObject()) sessions.append(BilliardSession::fromFields(element.toObject()));
    return sessions;
}

} // namespace

namespace masterstate {

StateChange applyBilliardUpdated(MasterState &state, const FieldValue &payload) {
    if (payload.isArray()) {
        state.setBilliardSessions(readSessions(payload.toArray()));
        return {};
    }
    if (!payload.isObject()) return {};
    const FieldMap map = payload.toObject();
    // Tested before "session", so an object holding both is taken as a full replacement.
    if (const FieldValue list = map.value("billiard_sessions"_L1); list.isArray()) {
        state.setBilliardSessions(readSessions(list.toArray()));
        return {};
    }
    const FieldValue nested = map.value("session"_L1);
    const FieldMap sessionMap = nested.isObject() ? nested.toObject() : map;
    // Checked before the session is built, so {} leaves the list alone instead of adding a session
    // without an id.
    if (mapread::textForm(sessionMap.value("id"_L1)).trimmed().isEmpty()) return {};

    const BilliardSession session = BilliardSession::fromFields(sessionMap);
    QList<BilliardSession> sessions = state.billiardSessions();
    const auto same = std::find_if(sessions.begin(), sessions.end(),
                                   [&session](const BilliardSession &s) { return s.id() == session.id(); });
    if (same != sessions.end()) {
        *same = session;
    } else {
        sessions.append(session);
    }
    state.setBilliardSessions(std::move(sessions));
    return {};
}

} // namespace masterstate
