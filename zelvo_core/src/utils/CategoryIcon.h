#pragma once

#include <QObject>
#include <QString>

namespace CategoryIcons {
Q_NAMESPACE
// The stock pictures a menu or shop category can carry. The visual kit maps
// each member to its glyph (rounded style unless the name says outlined); the
// core only chooses which one.
enum class CategoryIcon {
    allCategories, // grid of four squares
    burger,
    pizzaSlice,
    kebabSkewer,
    coffeeCup,
    cocktailGlass,
    iceCreamCone,
    noodleBowl, // bowl with chopsticks
    outdoorGrill,
    fishSetMeal,
    burgerMeal, // burger with a drink
    soupPot,    // steaming pot
    tapasPlates,
    smartphone,
    headphones,
    gameController,
    wristWatch,
    photoCamera,
    networkRouter,
    wrenchCircleOutlined,
    storageDrive,
    car,
    laptop,
    lightningBolt,
    cablePlug,
    restaurantMenu, // crossed fork and spoon
};
Q_ENUM_NS(CategoryIcon)

// The member's name, for logs and test output.
QString name(CategoryIcon icon);
} // namespace CategoryIcons
using CategoryIcons::CategoryIcon;
