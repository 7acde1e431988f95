#include "CategoryIcon.h"

namespace CategoryIcons {

QString name(CategoryIcon icon) {
    switch (icon) {
    case CategoryIcon::allCategories:
        return QStringLiteral("allCategories");
    case CategoryIcon::burger:
        return QStringLiteral("burger");
    case CategoryIcon::pizzaSlice:
        return QStringLiteral("pizzaSlice");
    case CategoryIcon::kebabSkewer:
        return QStringLiteral("kebabSkewer");
    case CategoryIcon::coffeeCup:
        return QStringLiteral("coffeeCup");
    case CategoryIcon::cocktailGlass:
        return QStringLiteral("cocktailGlass");
    case CategoryIcon::iceCreamCone:
        return QStringLiteral("iceCreamCone");
    case CategoryIcon::noodleBowl:
        return QStringLiteral("noodleBowl");
    case CategoryIcon::outdoorGrill:
        return QStringLiteral("outdoorGrill");
    case CategoryIcon::fishSetMeal:
        return QStringLiteral("fishSetMeal");
    case CategoryIcon::burgerMeal:
        return QStringLiteral("burgerMeal");
    case CategoryIcon::soupPot:
        return QStringLiteral("soupPot");
    case CategoryIcon::tapasPlates:
        return QStringLiteral("tapasPlates");
    case CategoryIcon::smartphone:
        return QStringLiteral("smartphone");
    case CategoryIcon::headphones:
        return QStringLiteral("headphones");
    case CategoryIcon::gameController:
        return QStringLiteral("gameController");
    case CategoryIcon::wristWatch:
        return QStringLiteral("wristWatch");
    case CategoryIcon::photoCamera:
        return QStringLiteral("photoCamera");
    case CategoryIcon::networkRouter:
        return QStringLiteral("networkRouter");
    case CategoryIcon::wrenchCircleOutlined:
        return QStringLiteral("wrenchCircleOutlined");
    case CategoryIcon::storageDrive:
        return QStringLiteral("storageDrive");
    case CategoryIcon::car:
        return QStringLiteral("car");
    case CategoryIcon::laptop:
        return QStringLiteral("laptop");
    case CategoryIcon::lightningBolt:
        return QStringLiteral("lightningBolt");
    case CategoryIcon::cablePlug:
        return QStringLiteral("cablePlug");
    case CategoryIcon::restaurantMenu:
        return QStringLiteral("restaurantMenu");
    }
    return QStringLiteral("restaurantMenu");
}

} // namespace CategoryIcons
