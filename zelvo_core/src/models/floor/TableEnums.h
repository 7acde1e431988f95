#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The enumerations a table of the floor plan carries. Each is written by its
// member name and read by a fromString that never fails: unknown words give
// the default member, so a newer master's vocabulary never breaks a table.
// Each enumeration lives in the namespace of its helpers (its names come from
// Qt's meta-object) and is used everywhere by its own name.

namespace TableStatuses {
Q_NAMESPACE
enum class TableStatus { free, occupied, kitchenSent, billRequested, paidCleaning };
Q_ENUM_NS(TableStatus)
// Lower-cased, not trimmed; free otherwise.
TableStatus fromString(const std::optional<QString> &text);
QString name(TableStatus s);
// "TableStatus.occupied", for logs.
QString logText(TableStatus s);
inline constexpr TableStatus all[] = {TableStatus::free, TableStatus::occupied, TableStatus::kitchenSent,
                                      TableStatus::billRequested, TableStatus::paidCleaning};
} // namespace TableStatuses
using TableStatuses::TableStatus;

namespace TableShapes {
Q_NAMESPACE
enum class TableShape { round, square, rectangle, booth };
Q_ENUM_NS(TableShape)
// Lower-cased, not trimmed; square otherwise.
TableShape fromString(const std::optional<QString> &text);
QString name(TableShape s);
QString logText(TableShape s);
inline constexpr TableShape all[] = {TableShape::round, TableShape::square, TableShape::rectangle,
                                     TableShape::booth};
} // namespace TableShapes
using TableShapes::TableShape;

namespace TableKinds {
Q_NAMESPACE
enum class TableKind { dining, billiardPool, snooker, consoleVip };
Q_ENUM_NS(TableKind)
// Trimmed and lower-cased; dining otherwise.
TableKind fromString(const std::optional<QString> &text);
QString name(TableKind k);
QString logText(TableKind k);
// The French word for the kind, shown on cards and written on billiard lines.
QString label(TableKind k);
inline constexpr TableKind all[] = {TableKind::dining, TableKind::billiardPool, TableKind::snooker,
                                    TableKind::consoleVip};
} // namespace TableKinds
using TableKinds::TableKind;

namespace BilliardBillingModes {
Q_NAMESPACE
enum class BilliardBillingMode { hourly, perGame, prepaid };
Q_ENUM_NS(BilliardBillingMode)
// Trimmed and lower-cased; hourly otherwise.
BilliardBillingMode fromString(const std::optional<QString> &text);
QString name(BilliardBillingMode m);
QString logText(BilliardBillingMode m);
inline constexpr BilliardBillingMode all[] = {BilliardBillingMode::hourly, BilliardBillingMode::perGame,
                                              BilliardBillingMode::prepaid};
} // namespace BilliardBillingModes
using BilliardBillingModes::BilliardBillingMode;

namespace BilliardRelayTypes {
Q_NAMESPACE
enum class BilliardRelayType { none, shellyHttp, modbusTcp, customHttp };
Q_ENUM_NS(BilliardRelayType)
// Trimmed and lower-cased; none otherwise.
BilliardRelayType fromString(const std::optional<QString> &text);
QString name(BilliardRelayType t);
QString logText(BilliardRelayType t);
inline constexpr BilliardRelayType all[] = {BilliardRelayType::none, BilliardRelayType::shellyHttp,
                                            BilliardRelayType::modbusTcp, BilliardRelayType::customHttp};
} // namespace BilliardRelayTypes
using BilliardRelayTypes::BilliardRelayType;

namespace BilliardRelayTriggerModes {
Q_NAMESPACE
enum class BilliardRelayTriggerMode { lampOnOff, coinPulse };
Q_ENUM_NS(BilliardRelayTriggerMode)
// Trimmed and lower-cased; lampOnOff otherwise.
BilliardRelayTriggerMode fromString(const std::optional<QString> &text);
QString name(BilliardRelayTriggerMode m);
QString logText(BilliardRelayTriggerMode m);
inline constexpr BilliardRelayTriggerMode all[] = {BilliardRelayTriggerMode::lampOnOff,
                                                   BilliardRelayTriggerMode::coinPulse};
} // namespace BilliardRelayTriggerModes
using BilliardRelayTriggerModes::BilliardRelayTriggerMode;
