/*
 * Converts the status and station words of kitchen tickets and their lines to enum members and
 * back to text. Both the ticket and its lines read through these fromString functions and write
 * through name, so a change to an alias list affects both. Reading never fails: a word outside the
 * list gives pending for a status and hotKitchen for a station. The two readers differ in
 * trimming, which matters when adding aliases or comparing results.
 */
#include "models/kitchen/KitchenEnums.h"

#include "utils/EnumText.h"
#include "utils/MapReader.h"

namespace KitchenStatuses {

// The false argument means no trimming, so "READY" gives ready while "ready " falls back to
// pending. The word "pending" has no entry and relies on that fallback, so another fallback would
// misread every pending ticket written by name.
KitchenStatus fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<KitchenStatus>(text, false,
                                                {{"held", KitchenStatus::held},
                                                 {"on_hold", KitchenStatus::held},
                                                 {"suite", KitchenStatus::held},
                                                 {"preparing", KitchenStatus::preparing},
                                                 {"en_preparation", KitchenStatus::preparing},
                                                 {"preparation", KitchenStatus::preparing},
                                                 {"ready", KitchenStatus::ready},
                                                 {"pret", KitchenStatus::ready},
                                                 {"served", KitchenStatus::served},
                                                 {"servi", KitchenStatus::served},
                                                 {"cancelled", KitchenStatus::cancelled},
                                                 {"annule", KitchenStatus::cancelled}},
                                                KitchenStatus::pending);
}

// The declared member name, written under "status" by tickets and lines. It survives a round trip:
// "cancelled" is an alias, and "pending" returns through the fallback.
QString name(KitchenStatus s) { return enumtext::name(s); }

QString logText(KitchenStatus s) { return enumtext::logText(s); }

} // namespace KitchenStatuses

namespace KitchenStations {

// Trims before the lookup, so " Bar " gives bar. Spaces inside the text stay, which is why "toutes
// stations" is an entry of its own. The French "four" (oven) stands for pizza here, not for a
// number. A blank text gives hotKitchen, so a caller for whom blank means "not set" must test for
// that first, as KitchenOrder::fromFields does.
KitchenStation fromString(const std::optional<QString> &text) {
    return mapread::enumFromText<KitchenStation>(text, true,
                                                 {{"all", KitchenStation::all},
                                                  {"toutes", KitchenStation::all},
                                                  {"toutes stations", KitchenStation::all},
                                                  {"hot", KitchenStation::hotKitchen},
                                                  {"hotkitchen", KitchenStation::hotKitchen},
                                                  {"hot_kitchen", KitchenStation::hotKitchen},
                                                  {"chaud", KitchenStation::hotKitchen},
                                                  {"kitchen", KitchenStation::hotKitchen},
                                                  {"cuisine", KitchenStation::hotKitchen},
                                                  {"cold", KitchenStation::coldKitchen},
                                                  {"coldkitchen", KitchenStation::coldKitchen},
                                                  {"cold_kitchen", KitchenStation::coldKitchen},
                                                  {"froid", KitchenStation::coldKitchen},
                                                  {"garde-manger", KitchenStation::coldKitchen},
                                                  {"bar", KitchenStation::bar},
                                                  {"boissons", KitchenStation::bar},
                                                  {"drinks", KitchenStation::bar},
                                                  {"pizza", KitchenStation::pizza},
                                                  {"four", KitchenStation::pizza},
                                                  {"grill", KitchenStation::grill},
                                                  {"rotisserie", KitchenStation::grill},
                                                  {"dessert", KitchenStation::dessert},
                                                  {"desserts", KitchenStation::dessert},
                                                  {"patisserie", KitchenStation::dessert},
                                                  {"pastry", KitchenStation::dessert}},
                                                 KitchenStation::hotKitchen);
}

// Gives "hotKitchen" or "coldKitchen" with the capital inside. Lower-casing in fromString turns
// these into "hotkitchen" and "coldkitchen", so those two aliases must stay for written data to be
// read back.
QString name(KitchenStation s) { return enumtext::name(s); }

QString logText(KitchenStation s) { return enumtext::logText(s); }

} // namespace KitchenStations
