#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace KioskBadgeIcons {
Q_NAMESPACE
// The icons a promotional banner may show beside its badge or price, named by
// what they show. Only the names live here; the visual kit draws them.
enum class KioskBadgeIcon {
    flame,
    star,
    sparkles,
    lightningBolt,
    percentSign,
    priceTag,
    verifiedSeal,
    premiumRosette,
    giftCard,
    trophyCup,
    burger,
    pizzaSlice,
    kebabSkewer,
    outdoorGrill,
    burgerWithDrink,
    noodleBowl,
    riceBowl,
    forkAndKnife,
    crossedForkAndSpoon,
    croissant,
    fishSetMeal,
    friedEgg,
    coffeeCup,
    espressoCup,
    glassWithDrink,
    cocktailGlass,
    blender,
    cake,
    iceCreamCone,
    cookie,
    wineGlass,
    nightlifeGlass,
    restaurantTable,
    takeOutBox,
    shoppingBag,
    deliveryScooter,
    clock,
    stopwatch,
    groupOfPeople,
    heart,
    thumbsUp,
    partyPopper,
    saleTag,
    banknotes,
    piggyBank,
    leaf,
    lotusFlower,
    hotFlame,
    snowflake,
    sun,
    crescentMoon,
    diamond,
};
Q_ENUM_NS(KioskBadgeIcon)
} // namespace KioskBadgeIcons
using KioskBadgeIcons::KioskBadgeIcon;

// One row of the fixed badge icon table: the key a banner names, its French
// label and section for the suite's banner editor, and the icon drawn.
struct KioskBadgeIconOption {
    QString key;
    QString label;
    QString group;
    KioskBadgeIcon icon;

    friend bool operator==(const KioskBadgeIconOption &, const KioskBadgeIconOption &) = default;
};

namespace KioskBadgeIcons {
// The 52 options in display order, in the five groups "Promos", "Plats",
// "Boissons", "Service" and "Qualité". Keys are unique and compared exactly.
const QList<KioskBadgeIconOption> &options();
// The member's name as written in code ("lightningBolt").
QString name(KioskBadgeIcon icon);
} // namespace KioskBadgeIcons
