// The dish artwork's placeholder (colours, measures, corners), its monogram,
// and the widget form's behaviour while a new picture loads. The picture
// sources themselves are covered by tst_mediasurface.
#include "CulinaryDishArtwork.h"
#include "ZelvoPalette.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// a + (b - a) * t on each channel, as the placeholder's colours are defined.
QColor mixed(QColor a, QColor b, double t) {
    // Rounds to the nearest whole value and gives an opaque colour whatever alpha went in. Red
    // 0x14 (20) mixed towards 0xDC (220) at 0.08 is 20 + 200 * 0.08 = 36.
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// `top` at `opacity` over an opaque `under`.
QColor over(QColor under, QColor top, double opacity) { return mixed(under, top, opacity); }

// The tolerance holds for each channel by itself and includes its bound. Alpha counts too, so a
// pixel left transparent does not pass for an opaque colour.
bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The image starts fully transparent, so whatever the placeholder leaves undrawn can be told by
// its alpha of 0.
QImage placeholder(const DishArt &art, QSize size, bool dark) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CulinaryDishArtwork::paintPlaceholder(painter, QRectF(QPointF(0, 0), QSizeF(size)), art, dark);
    return image;
}

// Leaves imagePath unset; the tests that need a picture add it to the result.
DishArt dish(const QString &category, qreal radius = 0) {
    DishArt art;
    art.dishName = QStringLiteral("Plat du jour");
    art.category = category;
    art.topLeftRadius = art.topRightRadius = art.bottomRightRadius = art.bottomLeftRadius = radius;
    return art;
}

// PNG loses nothing, so a loaded picture shows the very colour that went in. One flat colour also
// makes the test independent of how the picture is scaled or cropped.
QByteArray pngBytes(QColor color) {
    QImage image(QSize(24, 24), QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots one by one; a slot with a `_data` partner runs once per row of
// that table, and QFETCH finds a column by its name and type. The pixel tests draw into images and
// read single points, chosen away from edges where antialiasing would blur the answer.
class TestDishArtwork : public QObject {
    Q_OBJECT
private slots:
    // Sampled from the drawn picture: background, top bar, tile, and the
    // icon's ink somewhere inside the icon's box.
    void placeholderColours_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("Pizzas light") << QStringLiteral("Pizzas") << false << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("Pizzas dark") << QStringLiteral("Pizzas") << true << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("Boissons light") << QStringLiteral("Boissons") << false << QColor(0x02, 0x84, 0xC7);
        QTest::newRow("Boissons dark") << QStringLiteral("Boissons") << true << QColor(0x02, 0x84, 0xC7);
    }
    void placeholderColours() {
        QFETCH(QString, category);
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        // These are worked out here on their own, not asked of the class under test. For "Pizzas
        // light" the background is (248, 250, 252) moved 7 % towards (220, 38, 38), which gives
        // (246, 235, 237).
        const QColor background = dark ? mixed(QColor(0x14, 0x1C, 0x27), accent, 0.08)
                                       : mixed(QColor(0xF8, 0xFA, 0xFC), accent, 0.07);
        // The bar and the tile are the accent laid over that background, not over the bare base
        // colour. For "Pizzas light" the bar comes to (227, 87, 88) and the tile to (243, 213,
        // 215).
        const QColor bar = over(background, accent, dark ? 0.65 : 0.75);
        const QColor tile = over(background, accent, dark ? 0.16 : 0.11);
        // The ink moves away from the ground: lighter than the accent in the dark theme, darker in
        // the light one.
        const QColor ink = dark ? mixed(accent, Qt::white, 0.30) : mixed(accent, Qt::black, 0.10);

        const QImage image = placeholder(dish(category), QSize(100, 100), dark);
        QVERIFY(near(image.pixelColor(10, 50), background));
        QVERIFY(near(image.pixelColor(90, 90), background));
        // Rows 0 and 2 are the first and last of the 3 px bar, and row 3 is the first below it, so
        // a bar one pixel too thin or too thick fails.
        QVERIFY(near(image.pixelColor(50, 0), bar));
        QVERIFY(near(image.pixelColor(50, 2), bar));
        QVERIFY(near(image.pixelColor(50, 3), background));
        // Tile 31..69; icon 39.36..60.64.
        QVERIFY(near(image.pixelColor(33, 50), tile));
        // Points 33 lie inside the tile but before the icon's box, and halfway along a side, clear
        // of the tile's rounded corners. The next check, at 29, is just outside the tile.
        QVERIFY(near(image.pixelColor(50, 33), tile));
        QVERIFY(near(image.pixelColor(29, 50), background));
        // The glyph's strokes are thin and antialiased: its strongest pixel lies
        // on the way from the tile to the ink, most of the way along.
        const double dr = ink.red() - tile.red(), dg = ink.green() - tile.green(),
                     db = ink.blue() - tile.blue();
        // Starting from 0, it stays there when no pixel leans towards the ink, and the check after
        // the loops then fails.
        double strongest = 0;
        QColor strongestPixel;
        // 39 to 61 takes in the pixels that the icon's box covers only in part.
        for (int y = 39; y <= 61; ++y) {
            for (int x = 39; x <= 61; ++x) {
                const QColor p = image.pixelColor(x, y);
                // The pixel's place on the line from tile to ink: its difference from the tile,
                // projected on the tile-to-ink difference and divided by that one's squared
                // length. The tile's own colour gives 0, the ink 1, a half-covered pixel about
                // 0.5. For "Pizzas light" the ink is (198, 34, 34), so the difference is (-45,
                // -179, -181).
                const double t = ((p.red() - tile.red()) * dr + (p.green() - tile.green()) * dg +
                                  (p.blue() - tile.blue()) * db) /
                                 (dr * dr + dg * dg + db * db);
                if (t > strongest) {
                    strongest = t;
                    strongestPixel = p;
                }
            }
        }
        QVERIFY2(strongest > 0.6, qPrintable(QString::number(strongest)));
        // The projection alone would also accept a wrong hue that happens to lie far along. This
        // checks that the pixel really is on the line, with a wider tolerance for blending and
        // rounding.
        QVERIFY(near(strongestPixel, mixed(tile, ink, strongest), 4));
    }

    // No picture path, a blank one, or one that is still loading: the painter
    // with a requester in a dark window draws the dark placeholder.
    void themeComesFromTheRequester() {
        QWidget window;
        // The theme is set on the window while the requester is a child of it, so the painter has
        // to find the theme from the card upwards.
        ZelvoPalette::setActiveTheme(&window, ZelvoPalette::darkTheme());
        QWidget card(&window);
        DishArt art = dish(QStringLiteral("Pizzas"));
        art.imagePath = QStringLiteral("   ");
        QImage image(QSize(100, 100), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read and before the image is filled
            // and painted again.
            QPainter painter(&image);
            CulinaryDishArtwork::paint(painter, QRectF(0, 0, 100, 100), art, &card);
        }
        const auto dark = CulinaryDishArtwork::placeholderColors(QStringLiteral("Pizzas"), true);
        QVERIFY(near(image.pixelColor(10, 50), dark.background));
        // Without a requester: light.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            CulinaryDishArtwork::paint(painter, QRectF(0, 0, 100, 100), art, nullptr);
        }
        const auto light = CulinaryDishArtwork::placeholderColors(QStringLiteral("Pizzas"), false);
        QVERIFY(near(image.pixelColor(10, 50), light.background));
    }

    void geometry_data() {
        // An infinite side stands for a box whose height is not limited.
        const qreal unbounded = std::numeric_limits<qreal>::infinity();
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<qreal>("tile");
        QTest::addColumn<qreal>("icon");
        // The expected values fit a tile of 0.48 of the smaller side, held between 26 and 38, and
        // an icon of 0.56 of the tile, at least 15. For 100x100 the tile would be 48 and is cut to
        // 38; the icon is 38 * 0.56 = 21.28.
        QTest::newRow("100x100") << QSizeF(100, 100) << 38.0 << 21.28;
        // 40 * 0.48 = 19.2 is raised to 26, and 26 * 0.56 = 14.56 is raised to 15.
        QTest::newRow("40x60: both raised") << QSizeF(40, 60) << 26.0 << 15.0;
        QTest::newRow("60x40: the smaller side") << QSizeF(60, 40) << 26.0 << 15.0;
        // The one row where neither bound applies: 70 * 0.48 = 33.6, and 33.6 * 0.56 = 18.816.
        QTest::newRow("70x70: between the bounds") << QSizeF(70, 70) << 33.6 << 18.816;
        // With the finite width of 120 as the base, the tile would reach the upper bound of 38. A
        // base of 48 gives 23.04, raised to 26.
        QTest::newRow("unbounded height: base 48") << QSizeF(120, unbounded) << 26.0 << 15.0;
        QTest::newRow("200x82") << QSizeF(200, 82) << 38.0 << 21.28;
    }
    void geometry() {
        QFETCH(QSizeF, box);
        QFETCH(qreal, tile);
        QFETCH(qreal, icon);
        const auto geometry = CulinaryDishArtwork::placeholderGeometry(box);
        QCOMPARE(geometry.tileSide, tile);
        QCOMPARE(geometry.iconSize, icon);
        QCOMPARE(geometry.tileRadius, tile * 0.28);
        QCOMPARE(geometry.topBarHeight, 3.0);
    }

    // Each corner has its own radius; outside it nothing is drawn.
    void cornersClipped() {
        // Two corners have different radii and two have none, so radii that are swapped or shared
        // between corners show up.
        DishArt art = dish(QStringLiteral("Pizzas"));
        art.topLeftRadius = 16;
        art.bottomRightRadius = 8;
        const QImage image = placeholder(art, QSize(100, 82), false);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(99, 81).alpha(), 0);
        QCOMPARE(image.pixelColor(99, 0).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 81).alpha(), 255);
        // The pixel's centre is 13.5 px from the arc's centre on each axis, about 19.1 px away and
        // so beyond 16. With a radius of 8 it would lie inside.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0); // still outside the 16 px arc
        // About 6.4 px from the centre of the 8 px arc, so drawn. With the other corner's 16 px it
        // would be cut off.
        QCOMPARE(image.pixelColor(96, 78).alpha(), 255);
    }

    // One word gives up to its first three letters, two or more give the initials of the first
    // two, and a name with nothing usable gives "MENU".
    void monogram_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("monogram");
        QTest::newRow("empty") << QString() << QStringLiteral("MENU");
        QTest::newRow("punctuation only") << QStringLiteral(" -- !? ") << QStringLiteral("MENU");
        QTest::newRow("outside the letter range") << QStringLiteral("طاجين 🍕") << QStringLiteral("MENU");
        QTest::newRow("thé") << QStringLiteral("thé") << QStringLiteral("THÉ");
        QTest::newRow("five letters") << QStringLiteral("Pizza") << QStringLiteral("PIZ");
        QTest::newRow("two words") << QStringLiteral("tajine poulet") << QStringLiteral("TP");
        QTest::newRow("three words, accents") << QStringLiteral("  éclair au café ") << QStringLiteral("ÉA");
        QTest::newRow("hyphen splits") << QStringLiteral("Coca-Cola") << QStringLiteral("CC");
        QTest::newRow("digits kept") << QStringLiteral("7up") << QStringLiteral("7UP");
        // The apostrophe parts the words and the œ drops out, which leaves "l" and "uf".
        QTest::newRow("letter outside the range dropped") << QStringLiteral("l'œuf") << QStringLiteral("LU");
        QTest::newRow("tabs and newlines") << QStringLiteral("salade\t\nniçoise") << QStringLiteral("SN");
    }
    void monogram() {
        QFETCH(QString, name);
        QFETCH(QString, monogram);
        QCOMPARE(CulinaryDishArtwork::extractMonogram(name), monogram);
    }

    // The widget keeps its picture up while the next path loads, then shows
    // the new one; a path that fails gives the placeholder.
    void widgetKeepsThePreviousPictureWhileLoading() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString green = dir.filePath(QStringLiteral("green.png"));
        const QString blue = dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(writeFile(green, pngBytes(QColor(0x22, 0xAA, 0x44))));
        QVERIFY(writeFile(blue, pngBytes(QColor(0x22, 0x44, 0xCC))));

        CulinaryDishArtwork artwork;
        artwork.resize(100, 82);
        DishArt art = dish(QStringLiteral("Pizzas"), 12);
        art.imagePath = green;
        // The art is handed over whole each time; the test changes the path in its own `art` and
        // sets it again.
        artwork.setArt(art);
        // Rendered without the window's background, so the clipped corners stay transparent.
        const auto rendered = [&] {
            QImage image(artwork.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            artwork.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const auto centre = [&] { return rendered().pixelColor(50, 41); };
        // The picture arrives later, so this runs the event loop and tries again until the colour
        // is there or the time is up.
        QTRY_VERIFY(near(centre(), QColor(0x22, 0xAA, 0x44)));
        QCOMPARE(rendered().pixelColor(0, 0).alpha(), 0); // clipped to the radius

        art.imagePath = blue;
        artwork.setArt(art);
        // A plain check on purpose: no turn of the event loop lies between setArt() and here, so
        // the new picture cannot have come in, and waiting would hide a moment with no picture.
        QVERIFY(near(centre(), QColor(0x22, 0xAA, 0x44)));
        QTRY_VERIFY(near(centre(), QColor(0x22, 0x44, 0xCC)));

        art.imagePath = dir.filePath(QStringLiteral("absent.png"));
        artwork.setArt(art);
        const auto light = CulinaryDishArtwork::placeholderColors(QStringLiteral("Pizzas"), false);
        // The point is left of the centred tile, which starts at x = 31, and at mid-height, clear
        // of the rounded corners, so only background is there. Checked without waiting: the blue
        // picture must be gone at once.
        QVERIFY(near(rendered().pixelColor(6, 41), light.background));
    }

    // For a person to look at: several categories at two sizes, light and dark.
    void screenshotStrip() {
        const QStringList categories{QStringLiteral("Pizzas"),   QStringLiteral("Boissons"),
                                     QStringLiteral("Desserts"), QStringLiteral("Burgers"),
                                     QStringLiteral("Cafés"),    QStringLiteral("Salades"),
                                     QStringLiteral("Tajines"),  QStringLiteral("Divers")};
        const QList<QSize> sizes{QSize(100, 82), QSize(50, 50)};
        const int gap = 8;
        // With eight categories that is 8 + 8 * 108 = 872 px. The height has four rows, two sizes
        // in each of two themes: 8 + 4 * 90 = 368 px.
        const int width = gap + int(categories.size()) * (100 + gap);
        const int rowHeight = 82 + gap;
        QImage strip(QSize(width, gap + 4 * rowHeight), QImage::Format_ARGB32_Premultiplied);
        strip.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&strip);
        int y = gap;
        for (bool dark : {false, true}) {
            for (const QSize &size : sizes) {
                int x = gap;
                for (const QString &category : categories) {
                    CulinaryDishArtwork::paintPlaceholder(painter, QRectF(QPointF(x, y), QSizeF(size)),
                                                          dish(category, 12), dark);
                    // A 50 px tile takes up a full 100 px column as well, so each category stays
                    // in one column through all the rows.
                    x += 100 + gap;
                }
                y += rowHeight;
            }
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        // Only the saving is checked; no colour in the strip is compared.
        QVERIFY(strip.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/dish_placeholders.png")));
    }
};

// The tests make widgets, which need the QApplication that this main sets up.
QTEST_MAIN(TestDishArtwork)
#include "tst_dishartwork.moc"
