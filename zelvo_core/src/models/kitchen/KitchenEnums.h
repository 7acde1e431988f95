#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace KitchenStatuses {
Q_NAMESPACE
// Progress of a kitchen ticket and of each of its lines.
enum class KitchenStatus { held, pending, preparing, ready, served, cancelled };
Q_ENUM_NS(KitchenStatus)
// Lower-cased, not trimmed; none and unknown words give pending.
KitchenStatus fromString(const std::optional<QString> &text);
QString name(KitchenStatus s);
// "KitchenStatus.ready", for logs.
QString logText(KitchenStatus s);
inline constexpr KitchenStatus all[] = {KitchenStatus::held,      KitchenStatus::pending,
                                        KitchenStatus::preparing, KitchenStatus::ready,
                                        KitchenStatus::served,    KitchenStatus::cancelled};
} // namespace KitchenStatuses
using KitchenStatuses::KitchenStatus;

namespace KitchenStations {
Q_NAMESPACE
// The station that prepares a ticket or a line; all stands for every station.
enum class KitchenStation { all, hotKitchen, coldKitchen, bar, pizza, grill, dessert };
Q_ENUM_NS(KitchenStation)
// Trimmed and lower-cased; none, blank and unknown words give hotKitchen.
KitchenStation fromString(const std::optional<QString> &text);
QString name(KitchenStation s);
QString logText(KitchenStation s);
inline constexpr KitchenStation all[] = {
    KitchenStation::all,   KitchenStation::hotKitchen, KitchenStation::coldKitchen, KitchenStation::bar,
    KitchenStation::pizza, KitchenStation::grill,      KitchenStation::dessert};
} // namespace KitchenStations
using KitchenStations::KitchenStation;
