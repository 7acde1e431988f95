#pragma once

#include <QString>

// Keys of the link's preferences; the lease token's is used in the secure store.
namespace prefkeys {

inline QString prefix() { return QStringLiteral("zelvo_mesh_waiter_"); }
inline QString deviceId() { return prefix() + QStringLiteral("device_id"); }
inline QString deviceName() { return prefix() + QStringLiteral("device_name"); }
inline QString stationFilter() { return prefix() + QStringLiteral("station_filter"); }
inline QString masterIp() { return prefix() + QStringLiteral("master_ip"); }
inline QString masterPort() { return prefix() + QStringLiteral("master_port"); }
inline QString leaseToken() { return prefix() + QStringLiteral("lease_token"); }

} // namespace prefkeys
