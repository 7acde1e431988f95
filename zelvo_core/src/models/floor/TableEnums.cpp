#include "models/floor/TableEnums.h"

#include "utils/MapReader.h"

namespace TableStatuses {

TableStatus fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<TableStatus>(text, false,
                                              {{"occupied", TableStatus::occupied},
                                               {"occupee", TableStatus::occupied},
                                               {"kitchensent", TableStatus::kitchenSent},
                                               {"kitchen_sent", TableStatus::kitchenSent},
                                               {"encuisine", TableStatus::kitchenSent},
                                               {"billrequested", TableStatus::billRequested},
                                               {"bill_requested", TableStatus::billRequested},
                                               {"addition", TableStatus::billRequested},
                                               {"paidcleaning", TableStatus::paidCleaning},
                                               {"cleaning", TableStatus::paidCleaning}},
                                              TableStatus::free);
}

QString name(TableStatus s) {
    switch (s) {
    case TableStatus::free:
        return QStringLiteral("free");
    case TableStatus::occupied:
        return QStringLiteral("occupied");
    case TableStatus::kitchenSent:
        return QStringLiteral("kitchenSent");
    case TableStatus::billRequested:
        return QStringLiteral("billRequested");
    case TableStatus::paidCleaning:
        return QStringLiteral("paidCleaning");
    }
    return QStringLiteral("free");
}

QString logText(TableStatus s) { return QStringLiteral("TableStatus.") + name(s); }

} // namespace TableStatuses

namespace TableShapes {

TableShape fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<TableShape>(text, false,
                                             {{"round", TableShape::round},
                                              {"ronde", TableShape::round},
                                              {"rectangle", TableShape::rectangle},
                                              {"rectangulaire", TableShape::rectangle},
                                              {"booth", TableShape::booth},
                                              {"banquette", TableShape::booth}},
                                             TableShape::square);
}

QString name(TableShape s) {
    switch (s) {
    case TableShape::round:
        return QStringLiteral("round");
    case TableShape::square:
        return QStringLiteral("square");
    case TableShape::rectangle:
        return QStringLiteral("rectangle");
    case TableShape::booth:
        return QStringLiteral("booth");
    }
    return QStringLiteral("square");
}

QString logText(TableShape s) { return QStringLiteral("TableShape.") + name(s); }

} // namespace TableShapes

namespace TableKinds {

TableKind fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<TableKind>(text, true,
                                            {{"billiardpool", TableKind::billiardPool},
                                             {"billiard_pool", TableKind::billiardPool},
                                             {"billiard", TableKind::billiardPool},
                                             {"billard", TableKind::billiardPool},
                                             {"pool", TableKind::billiardPool},
                                             {"snooker", TableKind::snooker},
                                             {"consolevip", TableKind::consoleVip},
                                             {"console_vip", TableKind::consoleVip},
                                             {"ps5", TableKind::consoleVip},
                                             {"vip", TableKind::consoleVip},
                                             {"console", TableKind::consoleVip}},
                                            TableKind::dining);
}

QString name(TableKind k) {
    switch (k) {
    case TableKind::dining:
        return QStringLiteral("dining");
    case TableKind::billiardPool:
        return QStringLiteral("billiardPool");
    case TableKind::snooker:
        return QStringLiteral("snooker");
    case TableKind::consoleVip:
        return QStringLiteral("consoleVip");
    }
    return QStringLiteral("dining");
}

QString logText(TableKind k) { return QStringLiteral("TableKind.") + name(k); }

QString label(TableKind k) {
    switch (k) {
    case TableKind::dining:
        return QStringLiteral("Table");
    case TableKind::billiardPool:
        return QStringLiteral("Billard");
    case TableKind::snooker:
        return QStringLiteral("Snooker");
    case TableKind::consoleVip:
        return QStringLiteral("PS5 / VIP");
    }
    return QStringLiteral("Table");
}

} // namespace TableKinds

namespace BilliardBillingModes {

BilliardBillingMode fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<BilliardBillingMode>(text, true,
                                                      {{"pergame", BilliardBillingMode::perGame},
                                                       {"per_game", BilliardBillingMode::perGame},
                                                       {"partie", BilliardBillingMode::perGame},
                                                       {"game", BilliardBillingMode::perGame},
                                                       {"prepaid", BilliardBillingMode::prepaid},
                                                       {"forfait", BilliardBillingMode::prepaid},
                                                       {"package", BilliardBillingMode::prepaid}},
                                                      BilliardBillingMode::hourly);
}

QString name(BilliardBillingMode m) {
    switch (m) {
    case BilliardBillingMode::hourly:
        return QStringLiteral("hourly");
    case BilliardBillingMode::perGame:
        return QStringLiteral("perGame");
    case BilliardBillingMode::prepaid:
        return QStringLiteral("prepaid");
    }
    return QStringLiteral("hourly");
}

QString logText(BilliardBillingMode m) { return QStringLiteral("BilliardBillingMode.") + name(m); }

} // namespace BilliardBillingModes

namespace BilliardRelayTypes {

BilliardRelayType fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<BilliardRelayType>(text, true,
                                                    {{"shellyhttp", BilliardRelayType::shellyHttp},
                                                     {"shelly", BilliardRelayType::shellyHttp},
                                                     {"shelly_http", BilliardRelayType::shellyHttp},
                                                     {"modbustcp", BilliardRelayType::modbusTcp},
                                                     {"modbus", BilliardRelayType::modbusTcp},
                                                     {"modbus_tcp", BilliardRelayType::modbusTcp},
                                                     {"customhttp", BilliardRelayType::customHttp},
                                                     {"custom_http", BilliardRelayType::customHttp},
                                                     {"http", BilliardRelayType::customHttp}},
                                                    BilliardRelayType::none);
}

QString name(BilliardRelayType t) {
    switch (t) {
    case BilliardRelayType::none:
        return QStringLiteral("none");
    case BilliardRelayType::shellyHttp:
        return QStringLiteral("shellyHttp");
    case BilliardRelayType::modbusTcp:
        return QStringLiteral("modbusTcp");
    case BilliardRelayType::customHttp:
        return QStringLiteral("customHttp");
    }
    return QStringLiteral("none");
}

QString logText(BilliardRelayType t) { return QStringLiteral("BilliardRelayType.") + name(t); }

} // namespace BilliardRelayTypes

namespace BilliardRelayTriggerModes {

BilliardRelayTriggerMode fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<BilliardRelayTriggerMode>(
        text, true,
        {{"coinpulse", BilliardRelayTriggerMode::coinPulse},
         {"coin_pulse", BilliardRelayTriggerMode::coinPulse},
         {"pulse", BilliardRelayTriggerMode::coinPulse}},
        BilliardRelayTriggerMode::lampOnOff);
}

QString name(BilliardRelayTriggerMode m) {
    switch (m) {
    case BilliardRelayTriggerMode::lampOnOff:
        return QStringLiteral("lampOnOff");
    case BilliardRelayTriggerMode::coinPulse:
        return QStringLiteral("coinPulse");
    }
    return QStringLiteral("lampOnOff");
}

QString logText(BilliardRelayTriggerMode m) { return QStringLiteral("BilliardRelayTriggerMode.") + name(m); }

} // namespace BilliardRelayTriggerModes
