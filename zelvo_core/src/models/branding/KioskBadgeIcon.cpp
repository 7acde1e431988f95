/*
 * Holds the fixed table that ties each badge icon's stored key to its French label, its section
 * and its enum member, and turns an enum member into its code name. Banner reading depends on the
 * table: KioskPromoBanner scans options() to decide whether an icon key is known and which icon it
 * stands for. Keys and code names are two separate vocabularies, so "bolt" is the key whose icon
 * is named "lightningBolt". Nothing here changes after the table is built, so callers share one
 * read-only list. A new icon needs an enum member, a row in the table and a case in name().
 */
#include "models/branding/KioskBadgeIcon.h"

namespace KioskBadgeIcons {

// The table is a function-local static: the first call builds it, later calls return the same
// list, and C++ makes that first construction happen once even when threads race for it. Building
// it on demand also lets code that runs during static initialization call this without depending
// on the order in which source files are initialized. The reference stays valid until static
// objects are destroyed at exit.
const QList<KioskBadgeIconOption> &options() {
    // Each row is filled by position as key, label, group, icon. The first three are all QString,
    // so swapping two of them still compiles and only shows as a wrong key or label. Rows of a
    // group stand together, 10 for "Promos", 12 for "Plats" and 10 for each of the other three, 52
    // in all. A lookup takes the first row whose key matches, so a repeated key would hide the
    // later row, and a row keyed "auto" or "none" could not be reached because the lookup rejects
    // those words first.
    static const QList<KioskBadgeIconOption> table = {
        {QStringLiteral("fire"), QStringLiteral("Star / Chaud"), QStringLiteral("Promos"),
         KioskBadgeIcon::flame},
        {QStringLiteral("star"), QStringLiteral("Étoile"), QStringLiteral("Promos"), KioskBadgeIcon::star},
        {QStringLiteral("sparkles"), QStringLiteral("Nouveau"), QStringLiteral("Promos"),
         KioskBadgeIcon::sparkles},
        {QStringLiteral("bolt"), QStringLiteral("Express"), QStringLiteral("Promos"),
         KioskBadgeIcon::lightningBolt},
        {QStringLiteral("percent"), QStringLiteral("Promo %"), QStringLiteral("Promos"),
         KioskBadgeIcon::percentSign},
        {QStringLiteral("offer"), QStringLiteral("Étiquette"), QStringLiteral("Promos"),
         KioskBadgeIcon::priceTag},
        {QStringLiteral("verified"), QStringLiteral("Certifié"), QStringLiteral("Promos"),
         KioskBadgeIcon::verifiedSeal},
        {QStringLiteral("crown"), QStringLiteral("Premium"), QStringLiteral("Promos"),
         KioskBadgeIcon::premiumRosette},
        {QStringLiteral("gift"), QStringLiteral("Cadeau"), QStringLiteral("Promos"),
         KioskBadgeIcon::giftCard},
        {QStringLiteral("trophy"), QStringLiteral("Top N°1"), QStringLiteral("Promos"),
         KioskBadgeIcon::trophyCup},
        {QStringLiteral("burger"), QStringLiteral("Burger"), QStringLiteral("Plats"), KioskBadgeIcon::burger},
        {QStringLiteral("pizza"), QStringLiteral("Pizza"), QStringLiteral("Plats"),
         KioskBadgeIcon::pizzaSlice},
        {QStringLiteral("kebab"), QStringLiteral("Tacos / Grill"), QStringLiteral("Plats"),
         KioskBadgeIcon::kebabSkewer},
        {QStringLiteral("grill"), QStringLiteral("Barbecue"), QStringLiteral("Plats"),
         KioskBadgeIcon::outdoorGrill},
        {QStringLiteral("fastfood"), QStringLiteral("Menu Duo"), QStringLiteral("Plats"),
         KioskBadgeIcon::burgerWithDrink},
        {QStringLiteral("ramen"), QStringLiteral("Bol / Pâtes"), QStringLiteral("Plats"),
         KioskBadgeIcon::noodleBowl},
        {QStringLiteral("rice"), QStringLiteral("Wok / Riz"), QStringLiteral("Plats"),
         KioskBadgeIcon::riceBowl},
        {QStringLiteral("restaurant"), QStringLiteral("Cuisine"), QStringLiteral("Plats"),
         KioskBadgeIcon::forkAndKnife},
        {QStringLiteral("menu"), QStringLiteral("Carte"), QStringLiteral("Plats"),
         KioskBadgeIcon::crossedForkAndSpoon},
        {QStringLiteral("bakery"), QStringLiteral("Boulangerie"), QStringLiteral("Plats"),
         KioskBadgeIcon::croissant},
        {QStringLiteral("setmeal"), QStringLiteral("Assiette"), QStringLiteral("Plats"),
         KioskBadgeIcon::fishSetMeal},
        {QStringLiteral("egg"), QStringLiteral("Petit-Déj"), QStringLiteral("Plats"),
         KioskBadgeIcon::friedEgg},
        {QStringLiteral("coffee"), QStringLiteral("Café"), QStringLiteral("Boissons"),
         KioskBadgeIcon::coffeeCup},
        {QStringLiteral("espresso"), QStringLiteral("Espresso"), QStringLiteral("Boissons"),
         KioskBadgeIcon::espressoCup},
        {QStringLiteral("drink"), QStringLiteral("Boisson"), QStringLiteral("Boissons"),
         KioskBadgeIcon::glassWithDrink},
        {QStringLiteral("cocktail"), QStringLiteral("Cocktail"), QStringLiteral("Boissons"),
         KioskBadgeIcon::cocktailGlass},
        {QStringLiteral("smoothie"), QStringLiteral("Smoothie"), QStringLiteral("Boissons"),
         KioskBadgeIcon::blender},
        {QStringLiteral("cake"), QStringLiteral("Pâtisserie"), QStringLiteral("Boissons"),
         KioskBadgeIcon::cake},
        {QStringLiteral("icecream"), QStringLiteral("Glace"), QStringLiteral("Boissons"),
         KioskBadgeIcon::iceCreamCone},
        {QStringLiteral("cookie"), QStringLiteral("Cookie"), QStringLiteral("Boissons"),
         KioskBadgeIcon::cookie},
        {QStringLiteral("wine"), QStringLiteral("Signature"), QStringLiteral("Boissons"),
         KioskBadgeIcon::wineGlass},
        {QStringLiteral("lounge"), QStringLiteral("Lounge"), QStringLiteral("Boissons"),
         KioskBadgeIcon::nightlifeGlass},
        {QStringLiteral("dinein"), QStringLiteral("Sur Place"), QStringLiteral("Service"),
         KioskBadgeIcon::restaurantTable},
        {QStringLiteral("takeaway"), QStringLiteral("À Emporter"), QStringLiteral("Service"),
         KioskBadgeIcon::takeOutBox},
        {QStringLiteral("bag"), QStringLiteral("Panier"), QStringLiteral("Service"),
         KioskBadgeIcon::shoppingBag},
        {QStringLiteral("delivery"), QStringLiteral("Livraison"), QStringLiteral("Service"),
         KioskBadgeIcon::deliveryScooter},
        {QStringLiteral("clock"), QStringLiteral("Rapide"), QStringLiteral("Service"), KioskBadgeIcon::clock},
        {QStringLiteral("timer"), QStringLiteral("Limité"), QStringLiteral("Service"),
         KioskBadgeIcon::stopwatch},
        {QStringLiteral("group"), QStringLiteral("Famille"), QStringLiteral("Service"),
         KioskBadgeIcon::groupOfPeople},
        {QStringLiteral("favorite"), QStringLiteral("Cœur"), QStringLiteral("Service"),
         KioskBadgeIcon::heart},
        {QStringLiteral("thumbup"), QStringLiteral("Parfait"), QStringLiteral("Service"),
         KioskBadgeIcon::thumbsUp},
        {QStringLiteral("celebration"), QStringLiteral("Spécial"), QStringLiteral("Service"),
         KioskBadgeIcon::partyPopper},
        {QStringLiteral("sell"), QStringLiteral("Prix"), QStringLiteral("Qualité"), KioskBadgeIcon::saleTag},
        {QStringLiteral("payments"), QStringLiteral("Tarif"), QStringLiteral("Qualité"),
         KioskBadgeIcon::banknotes},
        {QStringLiteral("savings"), QStringLiteral("Économie"), QStringLiteral("Qualité"),
         KioskBadgeIcon::piggyBank},
        {QStringLiteral("eco"), QStringLiteral("Frais / Bio"), QStringLiteral("Qualité"),
         KioskBadgeIcon::leaf},
        {QStringLiteral("spa"), QStringLiteral("Healthy"), QStringLiteral("Qualité"),
         KioskBadgeIcon::lotusFlower},
        {QStringLiteral("spicy"), QStringLiteral("Épicé"), QStringLiteral("Qualité"),
         KioskBadgeIcon::hotFlame},
        {QStringLiteral("cold"), QStringLiteral("Glacé"), QStringLiteral("Qualité"),
         KioskBadgeIcon::snowflake},
        {QStringLiteral("sunny"), QStringLiteral("Terrasse"), QStringLiteral("Qualité"), KioskBadgeIcon::sun},
        {QStringLiteral("night"), QStringLiteral("Soirée"), QStringLiteral("Qualité"),
         KioskBadgeIcon::crescentMoon},
        {QStringLiteral("diamond"), QStringLiteral("Luxe"), QStringLiteral("Qualité"),
         KioskBadgeIcon::diamond},
    };
    // Renaming or removing a key affects banners already stored with it: on the next read the key
    // is no longer found, and the banner takes its fallback, "auto" for the badge and "none" for
    // the price.
    return table;
}

// Maps by a hand-written switch, so the text does not follow when an enum member is renamed; both
// places must be edited together. The result is not a table key. Seven icons have the same word
// for both (star, sparkles, burger, cake, cookie, clock and diamond), but for the others passing
// this name to resolveIconByKey finds nothing: the icon of "fire" gives "flame" here, and "flame"
// is not a key.
QString name(KioskBadgeIcon icon) {
    // There is no default label, which lets a compiler that checks enum switches point out a
    // member added without a case. The cases follow the order of the enum, which is also the order
    // of the table rows, so the three lists can be compared side by side.
    switch (icon) {
    // Stored under the key "fire" in "Promos". The separate member hotFlame has the key "spicy" in
    // "Qualité", so the two must not be merged.
    case KioskBadgeIcon::flame:
        return QStringLiteral("flame");
    case KioskBadgeIcon::star:
        return QStringLiteral("star");
    case KioskBadgeIcon::sparkles:
        return QStringLiteral("sparkles");
    case KioskBadgeIcon::lightningBolt:
        return QStringLiteral("lightningBolt");
    case KioskBadgeIcon::percentSign:
        return QStringLiteral("percentSign");
    // Reached by the key "offer"; the similar saleTag is reached by "sell" and sits in another
    // group.
    case KioskBadgeIcon::priceTag:
        return QStringLiteral("priceTag");
    case KioskBadgeIcon::verifiedSeal:
        return QStringLiteral("verifiedSeal");
    // The key is "crown" although the member names a rosette; the table row is what joins the two
    // words.
    case KioskBadgeIcon::premiumRosette:
        return QStringLiteral("premiumRosette");
    case KioskBadgeIcon::giftCard:
        return QStringLiteral("giftCard");
    case KioskBadgeIcon::trophyCup:
        return QStringLiteral("trophyCup");
    case KioskBadgeIcon::burger:
        return QStringLiteral("burger");
    case KioskBadgeIcon::pizzaSlice:
        return QStringLiteral("pizzaSlice");
    case KioskBadgeIcon::kebabSkewer:
        return QStringLiteral("kebabSkewer");
    case KioskBadgeIcon::outdoorGrill:
        return QStringLiteral("outdoorGrill");
    case KioskBadgeIcon::burgerWithDrink:
        return QStringLiteral("burgerWithDrink");
    case KioskBadgeIcon::noodleBowl:
        return QStringLiteral("noodleBowl");
    case KioskBadgeIcon::riceBowl:
        return QStringLiteral("riceBowl");
    // The key "restaurant" leads here, not to restaurantTable, whose key is "dinein".
    case KioskBadgeIcon::forkAndKnife:
        return QStringLiteral("forkAndKnife");
    // The key for this one is "menu", while the row labelled "Menu Duo" has the key "fastfood" and
    // the icon burgerWithDrink.
    case KioskBadgeIcon::crossedForkAndSpoon:
        return QStringLiteral("crossedForkAndSpoon");
    case KioskBadgeIcon::croissant:
        return QStringLiteral("croissant");
    case KioskBadgeIcon::fishSetMeal:
        return QStringLiteral("fishSetMeal");
    case KioskBadgeIcon::friedEgg:
        return QStringLiteral("friedEgg");
    case KioskBadgeIcon::coffeeCup:
        return QStringLiteral("coffeeCup");
    case KioskBadgeIcon::espressoCup:
        return QStringLiteral("espressoCup");
    case KioskBadgeIcon::glassWithDrink:
        return QStringLiteral("glassWithDrink");
    case KioskBadgeIcon::cocktailGlass:
        return QStringLiteral("cocktailGlass");
    case KioskBadgeIcon::blender:
        return QStringLiteral("blender");
    // Listed with its neighbours iceCreamCone and cookie under "Boissons", so that group holds
    // desserts as well as drinks.
    case KioskBadgeIcon::cake:
        return QStringLiteral("cake");
    case KioskBadgeIcon::iceCreamCone:
        return QStringLiteral("iceCreamCone");
    case KioskBadgeIcon::cookie:
        return QStringLiteral("cookie");
    case KioskBadgeIcon::wineGlass:
        return QStringLiteral("wineGlass");
    case KioskBadgeIcon::nightlifeGlass:
        return QStringLiteral("nightlifeGlass");
    case KioskBadgeIcon::restaurantTable:
        return QStringLiteral("restaurantTable");
    case KioskBadgeIcon::takeOutBox:
        return QStringLiteral("takeOutBox");
    case KioskBadgeIcon::shoppingBag:
        return QStringLiteral("shoppingBag");
    case KioskBadgeIcon::deliveryScooter:
        return QStringLiteral("deliveryScooter");
    case KioskBadgeIcon::clock:
        return QStringLiteral("clock");
    case KioskBadgeIcon::stopwatch:
        return QStringLiteral("stopwatch");
    case KioskBadgeIcon::groupOfPeople:
        return QStringLiteral("groupOfPeople");
    case KioskBadgeIcon::heart:
        return QStringLiteral("heart");
    case KioskBadgeIcon::thumbsUp:
        return QStringLiteral("thumbsUp");
    case KioskBadgeIcon::partyPopper:
        return QStringLiteral("partyPopper");
    // The first icon of the "Qualité" group, which runs from here to diamond.
    case KioskBadgeIcon::saleTag:
        return QStringLiteral("saleTag");
    case KioskBadgeIcon::banknotes:
        return QStringLiteral("banknotes");
    case KioskBadgeIcon::piggyBank:
        return QStringLiteral("piggyBank");
    case KioskBadgeIcon::leaf:
        return QStringLiteral("leaf");
    case KioskBadgeIcon::lotusFlower:
        return QStringLiteral("lotusFlower");
    case KioskBadgeIcon::hotFlame:
        return QStringLiteral("hotFlame");
    case KioskBadgeIcon::snowflake:
        return QStringLiteral("snowflake");
    case KioskBadgeIcon::sun:
        return QStringLiteral("sun");
    case KioskBadgeIcon::crescentMoon:
        return QStringLiteral("crescentMoon");
    case KioskBadgeIcon::diamond:
        return QStringLiteral("diamond");
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum type. The
    // result is then a null QString, for which isEmpty() is true, so a caller can tell it from a
    // real name.
    return QString();
}

} // namespace KioskBadgeIcons
