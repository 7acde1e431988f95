#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// Maps a media path of the master to what can be loaded (the client's
// resolveMediaPath); none keeps the path as it is.
using MediaPathResolver = std::function<std::optional<QString>(const QString &path)>;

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
    explicit CulinaryDishArtwork(QWidget *parent = nullptr);

    void setArt(DishArt art);
    const DishArt &art() const { return _art; }

    static void paint(QPainter &painter, const QRectF &box, const DishArt &art, QWidget *requester);
    // The placeholder alone; `dark` chooses the theme's variant.
    static void paintPlaceholder(QPainter &painter, const QRectF &box, const DishArt &art, bool dark);

    // "MENU", a single word's first three letters, or two words' initials.
    static QString extractMonogram(const QString &dishName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DishArt _art;
};
