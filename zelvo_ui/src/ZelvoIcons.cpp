/*
 * Turns icon values into tinted pixmaps drawn from the SVG resources. An icon is mapped to a file
 * name, then to a resource path; pixmap renders that file at the device's pixel size, recolours it
 * and keeps the outcome in Qt's global pixmap cache. The QIcon builder and the kit's buttons both
 * go through pixmap, so they share those entries. Category icons are first translated to kit icons
 * by forCategory. QPixmap and its cache belong to the GUI thread, so these drawing calls do too.
 */
#include "ZelvoIcons.h"

#include "UiLog.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace {

// Gives the base name of the SVG, without folder or extension. The spelling must match the
// resource exactly; a wrong name is noticed only when the icon is drawn. A new icon needs its enum
// value, a case here and a file in the resources.
const char *fileName(ZelvoIcon icon) {
    switch (icon) {
    case ZelvoIcon::restaurant:
        return "restaurant";
    case ZelvoIcon::darkMode:
        return "dark_mode";
    case ZelvoIcon::lightMode:
        return "light_mode";
    case ZelvoIcon::settings:
        return "settings";
    case ZelvoIcon::badge:
        return "badge";
    // The filled form of a shape is a separate file, named with the suffix "-fill".
    case ZelvoIcon::badgeFilled:
        return "badge-fill";
    case ZelvoIcon::error:
        return "error";
    case ZelvoIcon::errorFilled:
        return "error-fill";
    case ZelvoIcon::backspace:
        return "backspace";
    case ZelvoIcon::login:
        return "login";
    case ZelvoIcon::logout:
        return "logout";
    case ZelvoIcon::lan:
        return "lan";
    case ZelvoIcon::refresh:
        return "refresh";
    case ZelvoIcon::swapHoriz:
        return "swap_horiz";
    case ZelvoIcon::devices:
        return "devices";
    case ZelvoIcon::close:
        return "close";
    case ZelvoIcon::checkCircle:
        return "check_circle";
    case ZelvoIcon::info:
        return "info";
    case ZelvoIcon::wifi:
        return "wifi";
    case ZelvoIcon::link:
        return "link";
    case ZelvoIcon::radar:
        return "radar";
    case ZelvoIcon::playArrow:
        return "play_arrow";
    case ZelvoIcon::contentPaste:
        return "content_paste";
    case ZelvoIcon::qrCode:
        return "qr_code";
    case ZelvoIcon::lockOpen:
        return "lock_open";
    case ZelvoIcon::pin:
        return "pin";
    case ZelvoIcon::wifiOff:
        return "wifi_off";
    case ZelvoIcon::gppBad:
        return "gpp_bad";
    case ZelvoIcon::lock:
        return "lock";
    case ZelvoIcon::pointOfSale:
        return "point_of_sale";
    case ZelvoIcon::arrowForward:
        return "arrow_forward";
    case ZelvoIcon::mobile:
        return "mobile";
    case ZelvoIcon::sensors:
        return "sensors";
    case ZelvoIcon::search:
        return "search";
    case ZelvoIcon::tune:
        return "tune";
    case ZelvoIcon::block:
        return "block";
    case ZelvoIcon::cloudOff:
        return "cloud_off";
    case ZelvoIcon::receiptLong:
        return "receipt_long";
    case ZelvoIcon::localBar:
        return "local_bar";
    case ZelvoIcon::soupKitchen:
        return "soup_kitchen";
    case ZelvoIcon::dinnerDining:
        return "dinner_dining";
    case ZelvoIcon::icecream:
        return "icecream";
    case ZelvoIcon::riceBowl:
        return "rice_bowl";
    case ZelvoIcon::wineBar:
        return "wine_bar";
    case ZelvoIcon::tapas:
        return "tapas";
    case ZelvoIcon::pauseCircle:
        return "pause_circle";
    case ZelvoIcon::pauseCircleFilled:
        return "pause_circle-fill";
    case ZelvoIcon::warning:
        return "warning";
    case ZelvoIcon::check:
        return "check";
    case ZelvoIcon::sell:
        return "sell";
    case ZelvoIcon::arrowBack:
        return "arrow_back";
    case ZelvoIcon::chevronRight:
        return "chevron_right";
    case ZelvoIcon::remove:
        return "remove";
    case ZelvoIcon::add:
        return "add";
    case ZelvoIcon::gridView:
        return "grid_view";
    case ZelvoIcon::lunchDining:
        return "lunch_dining";
    case ZelvoIcon::localPizza:
        return "local_pizza";
    case ZelvoIcon::kebabDining:
        return "kebab_dining";
    case ZelvoIcon::coffee:
        return "coffee";
    case ZelvoIcon::ramenDining:
        return "ramen_dining";
    case ZelvoIcon::outdoorGrill:
        return "outdoor_grill";
    case ZelvoIcon::setMeal:
        return "set_meal";
    case ZelvoIcon::fastfood:
        return "fastfood";
    case ZelvoIcon::headphones:
        return "headphones";
    case ZelvoIcon::sportsEsports:
        return "sports_esports";
    case ZelvoIcon::watch:
        return "watch";
    case ZelvoIcon::photoCamera:
        return "photo_camera";
    case ZelvoIcon::router:
        return "router";
    case ZelvoIcon::buildCircle:
        return "build_circle";
    case ZelvoIcon::storage:
        return "storage";
    case ZelvoIcon::directionsCar:
        return "directions_car";
    case ZelvoIcon::computer:
        return "computer";
    case ZelvoIcon::bolt:
        return "bolt";
    case ZelvoIcon::cable:
        return "cable";
    case ZelvoIcon::editNote:
        return "edit_note";
    case ZelvoIcon::menuBook:
        return "menu_book";
    case ZelvoIcon::shoppingCart:
        return "shopping_cart";
    case ZelvoIcon::update:
        return "update";
    case ZelvoIcon::restartAlt:
        return "restart_alt";
    }
    // Reached only by a value outside the listed cases. The switch has no default, so a compiler
    // that checks enum switches can point out a forgotten icon.
    return "info";
}

} // namespace

namespace ZelvoIcons {

// The leading ":" makes this a path into the resources compiled into the program: restaurant gives
// ":/zelvo/icons/restaurant.svg".
QString resourcePath(ZelvoIcon icon) {
    return QStringLiteral(":/zelvo/icons/%1.svg").arg(QString::fromLatin1(fileName(icon)));
}

QPixmap pixmap(ZelvoIcon icon, const QColor &color, int size, qreal devicePixelRatio) {
    // A ratio of zero or less cannot scale anything and counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The size is in logical pixels and the bitmap in device pixels: 20 at a ratio of 1.25 gives
    // 25, and 15 at 1.5 gives 22.5, rounded to 23. At least 1 is kept, because a pixmap of size 0
    // is null and cannot be painted on.
    const int device = qMax(1, int(std::lround(size * ratio)));
    // The key holds everything that changes the pixels: the icon, the colour with its alpha as
    // eight hex digits (opaque white is ffffffff) and the device size. Anything new that affects
    // the drawing must be added here, or stale pictures would be returned. The ratio is left out
    // on purpose of sharing: 20 at 2.0 and 40 at 1.0 are the same 40-pixel picture.
    const QString cacheKey = QStringLiteral("zelvo_icon_%1_%2_%3")
                                 .arg(int(icon))
                                 .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                                 .arg(device);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) {
        // The entry may have been stored under another ratio, so the caller's is set on every hit.
        // Without this, a 40-pixel picture stored at 2.0 would appear 20 wide to a caller asking
        // for 40 at 1.0. Only this copy changes, not the cached one.
        cached.setDevicePixelRatio(ratio);
        return cached;
    }
    QPixmap out(device, device);
    // A new pixmap's contents are undefined. The transparent fill clears them and gives the pixmap
    // the alpha channel that the tinting below relies on.
    out.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(icon));
    // A file that is absent or unreadable gives an empty transparent picture instead of a failure.
    // It is not cached, so the warning comes back with each further request.
    if (!renderer.isValid()) {
        qCWarning(lcZelvoUi) << "icon missing:" << resourcePath(icon);
        return out;
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, device, device));
    // The SVGs are single-colour shapes: keep their coverage, take our colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Every pixel takes the new colour, with its alpha multiplied by the coverage already there:
    // an edge pixel half covered by the shape ends up half transparent under an opaque colour, and
    // a quarter opaque under a colour of half alpha.
    painter.fillRect(out.rect(), color);
    // The painter must let go of the pixmap before it is altered, put in the cache and returned.
    painter.end();
    out.setDevicePixelRatio(ratio);
    QPixmapCache::insert(cacheKey, out);
    return out;
}

// Each listed category has a kit icon of its own; no two cases share one. Note that burger and
// burgerMeal differ: the first gives lunchDining, the second fastfood.
ZelvoIcon forCategory(CategoryIcon icon) {
    switch (icon) {
    case CategoryIcon::allCategories:
        return ZelvoIcon::gridView;
    case CategoryIcon::burger:
        return ZelvoIcon::lunchDining;
    case CategoryIcon::pizzaSlice:
        return ZelvoIcon::localPizza;
    case CategoryIcon::kebabSkewer:
        return ZelvoIcon::kebabDining;
    case CategoryIcon::coffeeCup:
        return ZelvoIcon::coffee;
    case CategoryIcon::cocktailGlass:
        return ZelvoIcon::localBar;
    case CategoryIcon::iceCreamCone:
        return ZelvoIcon::icecream;
    case CategoryIcon::noodleBowl:
        return ZelvoIcon::ramenDining;
    case CategoryIcon::outdoorGrill:
        return ZelvoIcon::outdoorGrill;
    case CategoryIcon::fishSetMeal:
        return ZelvoIcon::setMeal;
    case CategoryIcon::burgerMeal:
        return ZelvoIcon::fastfood;
    case CategoryIcon::soupPot:
        return ZelvoIcon::soupKitchen;
    case CategoryIcon::tapasPlates:
        return ZelvoIcon::tapas;
    case CategoryIcon::smartphone:
        return ZelvoIcon::mobile;
    case CategoryIcon::headphones:
        return ZelvoIcon::headphones;
    case CategoryIcon::gameController:
        return ZelvoIcon::sportsEsports;
    case CategoryIcon::wristWatch:
        return ZelvoIcon::watch;
    case CategoryIcon::photoCamera:
        return ZelvoIcon::photoCamera;
    case CategoryIcon::networkRouter:
        return ZelvoIcon::router;
    case CategoryIcon::wrenchCircleOutlined:
        return ZelvoIcon::buildCircle;
    case CategoryIcon::storageDrive:
        return ZelvoIcon::storage;
    case CategoryIcon::car:
        return ZelvoIcon::directionsCar;
    case CategoryIcon::laptop:
        return ZelvoIcon::computer;
    case CategoryIcon::lightningBolt:
        return ZelvoIcon::bolt;
    case CategoryIcon::cablePlug:
        return ZelvoIcon::cable;
    case CategoryIcon::restaurantMenu:
        return ZelvoIcon::restaurant;
    }
    // A value outside the cases looks the same as restaurantMenu.
    return ZelvoIcon::restaurant;
}

// The colour is baked into the pixmaps, so a change of theme needs a new QIcon. Only the normal
// state is supplied; Qt derives the disabled look from it.
QIcon icon(ZelvoIcon which, const QColor &color, int size) {
    QIcon result;
    // For a size of 20 this adds pictures of 20 and 40 device pixels, sharp on normal and
    // double-density screens; other ratios are served by scaling one of them.
    result.addPixmap(pixmap(which, color, size, 1.0));
    result.addPixmap(pixmap(which, color, size, 2.0));
    return result;
}

} // namespace ZelvoIcons
