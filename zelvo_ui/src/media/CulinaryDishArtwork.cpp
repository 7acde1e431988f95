/*
 * Paints a dish's picture cropped into a box with separate corner radii, or a category-coloured
 * placeholder while there is no picture. The static paint functions let other code draw the same
 * artwork with its own painter, while the widget adds a remembered pixmap for repaints. Both
 * routes ask the shared loader through lookupPicture on each paint, then go to paintPicture or
 * paintPlaceholder, which share the corner clip. Brightness comes from the window's active theme
 * at paint time.
 */
#include "CulinaryDishArtwork.h"

#include "KioskMediaSurface.h"
#include "MediaPictureLoader.h"
#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "utils/HospitalityCulinaryArt.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the shorter side when a box has an infinite dimension.
constexpr qreal kUnboundedBase = 48;

// Linear on each channel: a + (b - a) * t.
QColor blend(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The box with its own radius at each corner (a radius never exceeds half
// the shorter side).
QPainterPath roundedBox(const QRectF &box, const DishArt &art) {
    // Half the shorter side is the limit, so neighbouring arcs cannot overlap: in a 100 by 40 box
    // a radius of 30 becomes 20. The inner max keeps the clamp's upper bound from falling below
    // zero.
    const qreal limit = std::min(box.width(), box.height()) / 2;
    const auto fit = [limit](qreal radius) {
        return std::clamp(radius, qreal(0), std::max(limit, qreal(0)));
    };
    const qreal tl = fit(art.topLeftRadius), tr = fit(art.topRightRadius);
    const qreal br = fit(art.bottomRightRadius), bl = fit(art.bottomLeftRadius);
    QPainterPath path;
    path.moveTo(box.left() + tl, box.top());
    path.lineTo(box.right() - tr, box.top());
    // The outline runs clockwise from the top left. Qt measures angles anticlockwise from three
    // o'clock, so each corner sweeps -90 degrees; a radius of zero skips the arc and leaves a
    // square corner.
    if (tr > 0) path.arcTo(QRectF(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(box.right(), box.bottom() - br);
    if (br > 0) path.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(box.left() + bl, box.bottom());
    if (bl > 0) path.arcTo(QRectF(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(box.left(), box.top() + tl);
    if (tl > 0) path.arcTo(QRectF(box.left(), box.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

qreal devicePixelRatioOf(const QPainter &painter) {
    const QPaintDevice *device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

// Keeps ASCII letters and digits, the Latin-1 range holding accented letters such as é, and
// spaces, which separate words.
bool isMonogramChar(QChar c) {
    const char16_t code = c.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           (code >= u'0' && code <= u'9') || (code >= 0x00C0 && code <= 0x00FF) || c.isSpace();
}

} // namespace

CulinaryDishArtwork::CulinaryDishArtwork(QWidget *parent)
    : QWidget(parent) {}

void CulinaryDishArtwork::setArt(DishArt art) {
    _art = std::move(art);
    update();
}

// Returns a default MediaPicture when the trimmed path or the box is empty, without asking the
// loader. Otherwise the path is resolved first and the size is given in device pixels.
MediaPicture CulinaryDishArtwork::lookupPicture(const QPainter &painter, const QRectF &box,
                                                const DishArt &art, QWidget *requester) {
    const QString path = art.imagePath.value_or(QString()).trimmed();
    if (path.isEmpty() || box.isEmpty()) return {};
    const QString effective = KioskMediaSurface::effectivePath(path, art.resolver);
    const qreal ratio = devicePixelRatioOf(painter);
    // Rounded up so the request never falls short of the box: 100.5 logical pixels at a ratio of
    // 1.5 are 150.75, asked for as 151.
    const QSize deviceSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
    return MediaPictureLoader::shared()->lookup(effective, deviceSize, requester);
}

// Keeps no state between calls, so a picture that is not ready means the placeholder at once; only
// the widget's own paintEvent holds on to an earlier pixmap.
void CulinaryDishArtwork::paint(QPainter &painter, const QRectF &box, const DishArt &art,
                                QWidget *requester) {
    const MediaPicture picture = lookupPicture(painter, box, art, requester);
    if (picture.isReady())
        paintPicture(painter, box, art, picture.pixmap);
    else
        paintPlaceholder(painter, box, art, ZelvoPalette::isDark(requester));
}

void CulinaryDishArtwork::paintPicture(QPainter &painter, const QRectF &box, const DishArt &art,
                                       const QPixmap &picture) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has already set, and the save and restore pair returns
    // the painter to the caller as it was.
    painter.setClipPath(roundedBox(box, art), Qt::IntersectClip);
    // Cover, centred: the picture was fitted to this box; one kept from an
    // earlier size is cropped to the box's proportions.
    painter.drawPixmap(box, picture, KioskMediaSurface::coverSourceRect(QSizeF(picture.size()), box.size()));
    painter.restore();
}

// A box whose shorter side is 60 gives a tile of 28.8, an icon of about 16.13 and a radius of
// about 8.06. From about 79.2 upwards the tile stays at 38 and the icon at 21.28. An unbounded box
// uses 48, where 23.04 is raised to a tile of 26 and 14.56 to an icon of 15.
CulinaryDishArtwork::PlaceholderGeometry CulinaryDishArtwork::placeholderGeometry(QSizeF box) {
    const bool bounded = std::isfinite(box.width()) && std::isfinite(box.height());
    PlaceholderGeometry geometry;
    geometry.base = bounded ? std::min(box.width(), box.height()) : kUnboundedBase;
    geometry.tileSide = std::clamp(geometry.base * 0.48, 26.0, 38.0);
    geometry.iconSize = std::clamp(geometry.tileSide * 0.56, 15.0, 22.0);
    geometry.tileRadius = geometry.tileSide * 0.28;
    return geometry;
}

CulinaryDishArtwork::PlaceholderColors CulinaryDishArtwork::placeholderColors(const QString &category,
                                                                              bool dark) {
    const QColor accent = QColor::fromRgba(HospitalityCulinaryArt::accentForCategory(category));
    if (dark) {
        // The values are positional, so their order must match the field order of
        // PlaceholderColors. The dark set lightens the accent towards white where the light set
        // darkens it towards black.
        return {blend(QColor::fromRgba(0xFF141C27), accent, 0.08), blend(accent, Qt::white, 0.30),
                withOpacity(accent, 0.16), withOpacity(accent, 0.65)};
    }
    return {blend(QColor::fromRgba(0xFFF8FAFC), accent, 0.07), blend(accent, Qt::black, 0.10),
            withOpacity(accent, 0.11), withOpacity(accent, 0.75)};
}

void CulinaryDishArtwork::paintPlaceholder(QPainter &painter, const QRectF &box, const DishArt &art,
                                           bool dark) {
    if (box.isEmpty()) return;
    const PlaceholderGeometry geometry = placeholderGeometry(box.size());
    const PlaceholderColors colors = placeholderColors(art.category, dark);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The fills below are plain rectangles; this clip gives them the rounded corners.
    painter.setClipPath(roundedBox(box, art), Qt::IntersectClip);
    painter.fillRect(box, colors.background);
    // Limited to the box's height, so a very flat box is not overrun.
    painter.fillRect(
        QRectF(box.left(), box.top(), box.width(), std::min(geometry.topBarHeight, box.height())),
        colors.topBar);

    const QPointF centre = box.center();
    const QRectF tile(centre.x() - geometry.tileSide / 2, centre.y() - geometry.tileSide / 2,
                      geometry.tileSide, geometry.tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.tileFill);
    painter.drawRoundedRect(tile, geometry.tileRadius, geometry.tileRadius);

    // The glyph rendered at the device pixels it covers, so a fractional size
    // (21.28) stays sharp.
    const qreal ratio = devicePixelRatioOf(painter);
    // An icon of 21.28 at a ratio of 2 covers 42.56 device pixels and is rendered at 43. The
    // pixmap is requested with ratio 1.0, so its rect counts those pixels directly and can serve
    // as the source rectangle when it is drawn into the fractional box.
    const int devicePixels = std::max(1, int(std::ceil(geometry.iconSize * ratio)));
    const ZelvoIcon icon = ZelvoIcons::forCategory(HospitalityCulinaryArt::iconForCategory(art.category));
    const QPixmap glyph = ZelvoIcons::pixmap(icon, colors.icon, devicePixels, 1.0);
    const QRectF iconBox(centre.x() - geometry.iconSize / 2, centre.y() - geometry.iconSize / 2,
                         geometry.iconSize, geometry.iconSize);
    painter.drawPixmap(iconBox, glyph, QRectF(glyph.rect()));
    painter.restore();
}

// Other characters become spaces, so punctuation separates words. "Fish & Chips" gives "FC", and
// words after the second are ignored. A single word gives up to three letters: "Soup" becomes
// "SOU". A name with nothing usable gives "MENU".
QString CulinaryDishArtwork::extractMonogram(const QString &dishName) {
    QString cleaned = dishName;
    for (QChar &c : cleaned) {
        if (!isMonogramChar(c)) c = QLatin1Char(' ');
    }
    const QStringList parts = cleaned.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("MENU");
    if (parts.size() == 1) {
        const QString word = parts.first().toUpper();
        return word.size() > 3 ? word.left(3) : word;
    }
    return (QString(parts.at(0).at(0)) + parts.at(1).at(0)).toUpper();
}

// A ready picture replaces _shown and a failed one clears it. In any other state the last pixmap
// stays on screen, so a resize that needs a newly fitted picture does not flash the placeholder;
// paintPicture crops the old one to the new proportions meanwhile.
void CulinaryDishArtwork::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRectF box(rect());
    const MediaPicture picture = lookupPicture(painter, box, _art, this);
    if (picture.isReady()) {
        _shown = picture.pixmap;
    } else if (picture.state == MediaPicture::State::failed) {
        _shown = QPixmap();
    }
    if (!_shown.isNull())
        paintPicture(painter, box, _art, _shown);
    else
        paintPlaceholder(painter, box, _art, ZelvoPalette::isDark(this));
}

bool CulinaryDishArtwork::event(QEvent *event) {
    // Placeholder colours are worked out during painting, so a repaint is enough to follow the new
    // theme. The event still goes on to QWidget.
    if (event->type() == ZelvoPalette::themeChangeEvent()) update();
    return QWidget::event(event);
}
