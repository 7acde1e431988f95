#pragma once

#include "utils/CategoryIcon.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The kit's icons: Material Symbols (rounded, weight 400), bundled as SVG
// resources and tinted with the colour a screen gives.
enum class ZelvoIcon {
    restaurant,
    darkMode,
    lightMode,
    settings,
    badge,
    badgeFilled,
    error,
    errorFilled,
    backspace,
    login,
    logout,
    lan,
    refresh,
    swapHoriz,
    devices,
    close,
    checkCircle,
    info,
    wifi,
    link,
    radar,
    playArrow,
    contentPaste,
    qrCode,
    lockOpen,
    pin,
    wifiOff,
    gppBad,
    lock,
    pointOfSale,
    arrowForward,
    mobile,
    sensors,
    search,
    tune,
    block,
    cloudOff,
    receiptLong,
    localBar,
    soupKitchen,
    dinnerDining,
    icecream,
    riceBowl,
    wineBar,
    tapas,
    pauseCircle,
    pauseCircleFilled,
    warning,
    check,
    sell,
    arrowBack,
    chevronRight,
    remove,
    add,
    gridView,
    lunchDining,
    localPizza,
    kebabDining,
    coffee,
    ramenDining,
    outdoorGrill,
    setMeal,
    fastfood,
    headphones,
    sportsEsports,
    watch,
    photoCamera,
    router,
    buildCircle,
    storage,
    directionsCar,
    computer,
    bolt,
    cable,
    editNote,
    menuBook,
    shoppingCart,
    update,
    restartAlt,
};

namespace ZelvoIcons {

// ":/zelvo/icons/<name>.svg".
QString resourcePath(ZelvoIcon icon);
// The icon drawn in `color` at `size` logical pixels for a device pixel ratio;
// kept in QPixmapCache, since paint-only cards draw the same icons on every paint.
QPixmap pixmap(ZelvoIcon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);
// The same as a QIcon (1x and 2x).
QIcon icon(ZelvoIcon icon, const QColor &color, int size = 24);

// The glyph of a menu or shop category.
ZelvoIcon forCategory(CategoryIcon icon);

} // namespace ZelvoIcons
