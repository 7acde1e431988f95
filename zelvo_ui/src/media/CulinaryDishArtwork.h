#pragma once

#include "MediaPathResolver.h"

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;
struct MediaPicture;

// What one dish picture shows: the picture at `imagePath` when it loads, else
// the drawn placeholder in the colour and with the icon of `category`.
struct DishArt {
    std::optional<QString> imagePath;
    QString dishName;
    QString category;
    // Corner radii: top-left, top-right, bottom-right, bottom-left.
    qreal topLeftRadius = 0;
    qreal topRightRadius = 0;
    qreal bottomRightRadius = 0;
    qreal bottomLeftRadius = 0;
    MediaPathResolver resolver;
};

// The picture of a catalogue item, or its category placeholder.
//
// The widget form serves a single picture (the modifier sheet's header);
// paint() serves paint-only cards that draw many of them: it draws at once
// what is there (the picture when loaded, else the placeholder) and asks
// `requester` to repaint when a picture it started loading arrives.
class CulinaryDishArtwork : public QWidget {
    Q_OBJECT
public:
    // The measures of the placeholder in a box.
    struct PlaceholderGeometry {
        qreal base = 0; // the smaller side of a bounded box, else 48
        qreal tileSide = 0;
        qreal iconSize = 0;
        qreal tileRadius = 0;
        qreal topBarHeight = 3;
    };
    // The placeholder's colours for a category in one theme.
    struct PlaceholderColors {
        QColor background;
        QColor icon;
        QColor tileFill;
        QColor topBar;
    };

    explicit CulinaryDishArtwork(QWidget *parent = nullptr);

    void setArt(DishArt art);
    const DishArt &art() const { return _art; }

    static void paint(QPainter &painter, const QRectF &box, const DishArt &art, QWidget *requester);
    // The placeholder alone; `dark` chooses the theme's variant.
    static void paintPlaceholder(QPainter &painter, const QRectF &box, const DishArt &art, bool dark);

    // A side that is not finite (infinity) is unbounded.
    static PlaceholderGeometry placeholderGeometry(QSizeF box);
    static PlaceholderColors placeholderColors(const QString &category, bool dark);

    // "MENU", a single word's first three letters, or two words' initials.
    static QString extractMonogram(const QString &dishName);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    static MediaPicture lookupPicture(const QPainter &painter, const QRectF &box, const DishArt &art,
                                      QWidget *requester);
    static void paintPicture(QPainter &painter, const QRectF &box, const DishArt &art,
                             const QPixmap &picture);

    DishArt _art;
    // The last picture drawn: it stays up while a new path loads.
    QPixmap _shown;
};
