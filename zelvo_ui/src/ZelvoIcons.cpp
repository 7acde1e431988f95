#include "ZelvoIcons.h"

#include "UiLog.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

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
    }
    return "info";
}

} // namespace

namespace ZelvoIcons {

QString resourcePath(ZelvoIcon icon) {
    return QStringLiteral(":/zelvo/icons/%1.svg").arg(QString::fromLatin1(fileName(icon)));
}

QPixmap pixmap(ZelvoIcon icon, const QColor &color, int size, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int device = qMax(1, int(std::lround(size * ratio)));
    QPixmap out(device, device);
    out.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(icon));
    if (!renderer.isValid()) {
        qCWarning(lcZelvoUi) << "icon missing:" << resourcePath(icon);
        return out;
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, device, device));
    // The SVGs are single-colour shapes: keep their coverage, take our colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    painter.end();
    out.setDevicePixelRatio(ratio);
    return out;
}

QIcon icon(ZelvoIcon which, const QColor &color, int size) {
    QIcon result;
    result.addPixmap(pixmap(which, color, size, 1.0));
    result.addPixmap(pixmap(which, color, size, 2.0));
    return result;
}

} // namespace ZelvoIcons
