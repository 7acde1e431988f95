#include "CulinaryDishArtwork.h"

#include "ZelvoIcons.h"
#include "ZelvoPalette.h"
#include "utils/HospitalityCulinaryArt.h"

#include <QPainter>
#include <QPainterPath>

CulinaryDishArtwork::CulinaryDishArtwork(QWidget *parent)
    : QWidget(parent) {}

void CulinaryDishArtwork::setArt(DishArt art) {
    _art = std::move(art);
    update();
}

void CulinaryDishArtwork::paint(QPainter &painter, const QRectF &box, const DishArt &art, QWidget *requester) {
    paintPlaceholder(painter, box, art, requester ? ZelvoPalette::isDark(requester) : false);
}

void CulinaryDishArtwork::paintPlaceholder(QPainter &painter, const QRectF &box, const DishArt &art, bool) {
    const QColor accent = QColor::fromRgba(HospitalityCulinaryArt::accentForCategory(art.category));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, art.topLeftRadius, art.topLeftRadius);
    painter.setClipPath(clip);
    painter.fillRect(box, accent.lighter(180));
    const QRectF tile(box.center() - QPointF(15, 15), QSizeF(30, 30));
    const QPixmap icon = ZelvoIcons::pixmap(ZelvoIcons::forCategory(HospitalityCulinaryArt::iconForCategory(art.category)),
                                            accent, 18);
    painter.drawPixmap(tile.center() - QPointF(9, 9), icon);
    painter.restore();
}

QString CulinaryDishArtwork::extractMonogram(const QString &dishName) { return dishName.left(3).toUpper(); }

void CulinaryDishArtwork::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), _art, this);
}
