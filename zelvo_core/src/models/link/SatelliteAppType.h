#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace SatelliteAppTypes {
Q_NAMESPACE
// The kinds of satellite terminal of the suite. The master tells them apart by
// their wire code; this app is always a waiter terminal.
enum class SatelliteAppType { kds, kiosk, tv, tvBrowser, waiter };
Q_ENUM_NS(SatelliteAppType)
// Reads a wire code or one of its aliases: trimmed and lower-cased, compared
// whole; kds for none, an empty text or anything unknown. Never fails.
SatelliteAppType fromCode(const std::optional<QString> &text);
// The wire code sent to the master ("tv_browser").
QString code(SatelliteAppType t);
// The member name ("tvBrowser").
QString name(SatelliteAppType t);
// "SatelliteAppType.tvBrowser", for logs.
QString logText(SatelliteAppType t);
inline constexpr SatelliteAppType all[] = {SatelliteAppType::kds, SatelliteAppType::kiosk,
                                           SatelliteAppType::tv, SatelliteAppType::tvBrowser,
                                           SatelliteAppType::waiter};
} // namespace SatelliteAppTypes
using SatelliteAppTypes::SatelliteAppType;
