/*
 * Turns the words stored or sent for a table into enum members and back into text. Each namespace
 * repeats one pattern: fromString looks the word up in its own list of aliases, while name and
 * logText take the member's text from enumtext. The aliases mix English and French, and spellings
 * with and without an underscore. The member passed as the last argument is the fallback and has
 * no alias of its own, so its own name is read back through that fallback. No state is kept, so
 * calls may come in any order.
 */
#include "models/floor/TableEnums.h"

#include "utils/EnumText.h"
#include "utils/MapReader.h"

namespace TableStatuses {

// The false argument leaves surrounding spaces in place, so "OCCUPEE" gives occupied but "
// occupied" matches nothing and gives free. A missing text gives free as well, so a caller cannot
// tell a free table from an unreadable status.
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

// Gives the member name as declared, such as "kitchenSent". Reading it back works because
// fromString lower-cases it to "kitchensent", which is in the list. Renaming a member therefore
// changes the written text, and the lower-cased new name must be added to the aliases while the
// old one stays for data already written.
QString name(TableStatus s) { return enumtext::name(s); }

QString logText(TableStatus s) { return enumtext::logText(s); }

} // namespace TableStatuses

namespace TableShapes {

// Reads like the table status, without trimming. The name "square" has no entry and comes back
// through the fallback, so changing the fallback would also change how a written square is read.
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

QString name(TableShape s) { return enumtext::name(s); }

QString logText(TableShape s) { return enumtext::logText(s); }

} // namespace TableShapes

namespace TableKinds {

// Passes true so that surrounding spaces are dropped before the lookup: " PS5 " becomes "ps5" and
// gives consoleVip. Several words share one member, so the original word is lost on reading:
// "pool" gives billiardPool, which is written back as "billiardPool".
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

QString name(TableKind k) { return enumtext::name(k); }

QString logText(TableKind k) { return enumtext::logText(k); }

// Display text, not a form to store. "Billard" would be read back by fromString, but "PS5 / VIP"
// becomes "ps5 / vip", which is not an alias and would give dining. Use name for anything that
// must be read again.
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
    // Reached when the value is none of the declared members, for example after a cast from an
    // integer. Having no default case in the switch lets compilers warn when a new member has no
    // label.
    return QStringLiteral("Table");
}

} // namespace TableKinds

namespace BilliardBillingModes {

// A missing, blank or unknown word gives hourly, so a misspelt "prepaid" is taken as hourly
// billing without any error. The French "partie" gives perGame and "forfait" gives prepaid.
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

QString name(BilliardBillingMode m) { return enumtext::name(m); }

QString logText(BilliardBillingMode m) { return enumtext::logText(m); }

} // namespace BilliardBillingModes

namespace BilliardRelayTypes {

// The short words choose a member too: "modbus" gives modbusTcp, and a bare "http" gives
// customHttp, not shellyHttp. An unknown word gives none, the same result as a table with no relay
// type set.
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

QString name(BilliardRelayType t) { return enumtext::name(t); }

QString logText(BilliardRelayType t) { return enumtext::logText(t); }

} // namespace BilliardRelayTypes

namespace BilliardRelayTriggerModes {

// Only the pulse words need entries. The written name "lampOnOff" is lower-cased, finds no alias
// and returns through the fallback, as does a missing text.
BilliardRelayTriggerMode fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<BilliardRelayTriggerMode>(
        text, true,
        {{"coinpulse", BilliardRelayTriggerMode::coinPulse},
         {"coin_pulse", BilliardRelayTriggerMode::coinPulse},
         {"pulse", BilliardRelayTriggerMode::coinPulse}},
        BilliardRelayTriggerMode::lampOnOff);
}

QString name(BilliardRelayTriggerMode m) { return enumtext::name(m); }

QString logText(BilliardRelayTriggerMode m) { return enumtext::logText(m); }

} // namespace BilliardRelayTriggerModes
