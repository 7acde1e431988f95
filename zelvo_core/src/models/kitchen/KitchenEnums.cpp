#include "models/kitchen/KitchenEnums.h"

#include "utils/MapReader.h"

namespace KitchenStatuses {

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

QString name(KitchenStatus s) {
    switch (s) {
    case KitchenStatus::held:
        return QStringLiteral("held");
    case KitchenStatus::pending:
        return QStringLiteral("pending");
    case KitchenStatus::preparing:
        return QStringLiteral("preparing");
    case KitchenStatus::ready:
        return QStringLiteral("ready");
    case KitchenStatus::served:
        return QStringLiteral("served");
    case KitchenStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("pending");
}

QString logText(KitchenStatus s) { return QStringLiteral("KitchenStatus.") + name(s); }

} // namespace KitchenStatuses

namespace KitchenStations {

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

QString name(KitchenStation s) {
    switch (s) {
    case KitchenStation::all:
        return QStringLiteral("all");
    case KitchenStation::hotKitchen:
        return QStringLiteral("hotKitchen");
    case KitchenStation::coldKitchen:
        return QStringLiteral("coldKitchen");
    case KitchenStation::bar:
        return QStringLiteral("bar");
    case KitchenStation::pizza:
        return QStringLiteral("pizza");
    case KitchenStation::grill:
        return QStringLiteral("grill");
    case KitchenStation::dessert:
        return QStringLiteral("dessert");
    }
    return QStringLiteral("hotKitchen");
}

QString logText(KitchenStation s) { return QStringLiteral("KitchenStation.") + name(s); }

} // namespace KitchenStations
