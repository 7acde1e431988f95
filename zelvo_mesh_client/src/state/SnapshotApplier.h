#pragma once

#include "state/MasterState.h"
#include "state/StateChange.h"

#include "utils/FieldValue.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <initializer_list>
#include <optional>

namespace masterstate {

// Writes a snapshot, the master's whole state or any part of it, key by key:
// a key that is absent (or a list key of another kind) leaves its part of the
// state as it was. Used at authentication, on refresh, on SNAPSHOT_SYNC and
// for a TABLE_UPDATED that carries lists. A record reader that fails stops
// the snapshot there (MapReadError); the keys before it stay applied. The
// records it replaced come back in the change's `retired`.
StateChange applySnapshotFields(MasterState &state, const FieldMap &snapshot);
// The same over a map Qt's reader made.
StateChange applySnapshot(MasterState &state, const QJsonObject &snapshot);
// The snapshot read straight from its bytes (a parser reused across
// snapshots; Qt's reader for what simdjson refuses). None, with the state
// untouched, when the bytes are no JSON object.
std::optional<StateChange> applySnapshotBytes(MasterState &state, QByteArrayView bytes);
// SNAPSHOT_SYNC: the payload (an object) as a snapshot.
StateChange applySnapshotSync(MasterState &state, const FieldValue &payload);

// The modifier groups of a snapshot or MODIFIERS_UPDATED, with their options.
QList<ModifierGroup> readModifierGroups(const FieldList &groups);
// The map with the boolean values of the given keys written as 1 or 0.
QJsonObject normalizeBoolInts(const QJsonObject &map, std::initializer_list<QLatin1StringView> keys);
FieldMap normalizeBoolInts(FieldMap map, std::initializer_list<QLatin1StringView> keys);
void normalizeBoolIntsIn(FieldMap &map, std::initializer_list<QLatin1StringView> keys);
// Base URL "scheme://host:port" of a standby address ("http://" when it names
// no scheme, port 8089 when none), or none when unusable.
std::optional<QString> normalizeFailoverUrl(const std::optional<QString> &raw);

} // namespace masterstate
