/*
 * Turns a connection state into its name or log text through the shared enum helpers.
 */
#include "SatelliteConnectionState.h"

#include "utils/EnumText.h"

namespace SatelliteConnectionStates {

QString name(SatelliteConnectionState state) { return enumtext::name(state); }

QString text(SatelliteConnectionState state) { return enumtext::logText(state); }

} // namespace SatelliteConnectionStates
