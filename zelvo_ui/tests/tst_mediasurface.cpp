// The media surface's rules (effective path, kind of source, cover fit) and
// the picture loader behind the dish artwork: what is drawn for cached files,
// app assets, local paths and addresses, and that every bad source (missing,
// not a regular file, too large, not a picture, an error page) ends in the
// placeholder without blocking the UI thread.
#include "CulinaryDishArtwork.h"
#include "FakeMaster.h"
#include "KioskMediaSurface.h"
#include "MediaPictureLoader.h"
#include "UiTestKit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using Kind = MediaSource::Kind;

namespace {

// Tests tell a drawn picture from the placeholder by this colour alone, so it must stay well apart
// from the placeholder's colours, and from the blue that changedFileIsReadAgain uses as its second
// content.
const QColor kPictureColor(0x22, 0xAA, 0x44);
// The colour of tests/media_assets/dish_teal.png, bundled as ":/assets/dish_teal.png".
const QColor kAssetColor(0x0D, 0x94, 0x88);
// Both draw() and stateOf() use this size, so the state that is read belongs to the picture that
// is painted. The sampled points follow from it: the centre is (50, 41), the background point (6,
// 41).
const QSize kBox(100, 82);

// Compares each channel on its own, which leaves room for rounding when a picture is scaled: a red
// of 34 accepts 31 to 37. Alpha counts too, so a pixel that was never painted (alpha 0) does not
// match an opaque colour.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Encodes in memory. RGB32 has no transparency, so the decoded pixels come back with alpha 255,
// which near() compares, and PNG is lossless, so the colour survives unchanged.
QByteArray pngBytes(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// WriteOnly empties an existing file first, which changedFileIsReadAgain relies on to rewrite in
// place. The QFile closes on return, so the bytes are on their way to disk before the caller
// draws.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The category must stay the one that placeholderBackground() asks for, or the background checks
// compare two different palettes. With no resolver given, the image path itself is what gets
// loaded.
DishArt artFor(const QString &imagePath, MediaPathResolver resolver = {}) {
    DishArt art;
    art.imagePath = imagePath;
    art.dishName = QStringLiteral("Margherita");
    art.category = QStringLiteral("Pizzas");
    art.resolver = std::move(resolver);
    return art;
}

// Paints once, synchronously. The first call for a source only starts its loading and shows the
// placeholder, so tests call it again until the picture appears. The image starts transparent, so
// an area that paint() leaves untouched shows up as alpha 0. Without a requester no widget is
// repainted and the test has to poll.
QImage draw(const DishArt &art, QWidget *requester = nullptr) {
    QImage image(kBox, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CulinaryDishArtwork::paint(painter, QRectF(QPointF(0, 0), QSizeF(kBox)), art, requester);
    return image;
}

// The pixel at the centre: the picture's colour, or the placeholder's tile and icon.
QColor centreOf(const DishArt &art) { return draw(art).pixelColor(kBox.width() / 2, kBox.height() / 2); }
// A pixel of the placeholder's background (left of the tile, below the top bar).
QColor backgroundOf(const DishArt &art) { return draw(art).pixelColor(6, kBox.height() / 2); }

QColor placeholderBackground() {
    return CulinaryDishArtwork::placeholderColors(QStringLiteral("Pizzas"), false).background;
}

// Takes a path that is already resolved, since lookup() gets no resolver. Asking is not passive:
// for an address that was not seen before, the lookup itself starts the download, and
// addressPastTheCapIsNotReadOn depends on that. The loader is shared by the whole process, so its
// answers outlive a single test.
MediaPicture::State stateOf(const QString &effectivePath) {
    return MediaPictureLoader::shared()->lookup(effectivePath, kBox).state;
}

// Only the path is replaced, so the scheme, host and port of the running fake server are kept.
QString url(const FakeMaster &master, const QString &path) {
    QUrl address = master.baseUrl();
    address.setPath(path);
    return address.toString();
}

// Tells whether it was repainted once its picture was ready: nothing but the
// loader's update() repaints an idle widget.
class WatchedArtwork : public CulinaryDishArtwork {
public:
    using CulinaryDishArtwork::CulinaryDishArtwork;
    // Overwritten by each paint, so it tells about the latest one only.
    bool paintedWhenReady = false;

protected:
    // Looks the picture up before the base class paints. The image path is used as the effective
    // path, which holds because the test gives an absolute path and no resolver. This lookup names
    // no widget, so a repaint has to come from the request made by the base class.
    void paintEvent(QPaintEvent *event) override {
        const QString path = art().imagePath.value_or(QString());
        paintedWhenReady = MediaPictureLoader::shared()->lookup(path, size()).isReady();
        CulinaryDishArtwork::paintEvent(event);
    }
};

} // namespace

// One temporary directory and one shared loader serve all the tests here, so each test needs file
// names of its own: a reused name could meet a file or a loader answer left by an earlier test.
// The name gone.png must never be created.
class TestMediaSurface : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row and skips the row when it fails, so no row works with
    // an unusable directory.
    void init() { QVERIFY(_dir.isValid()); }

    void effectivePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QString>>("answer"); // the resolver's answer
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("asked");
        // The answer "x" is a trap: if the resolver were asked for a blank path, the effective
        // path would become "x" instead of empty.
        QTest::newRow("blank, resolver not asked")
            << QStringLiteral("  \t ") << std::optional<QString>(QStringLiteral("x")) << QString() << false;
        QTest::newRow("none keeps the trimmed path")
            << QStringLiteral("  pizza.png ") << std::optional<QString>() << QStringLiteral("pizza.png")
            << true;
        QTest::newRow("answer trimmed")
            << QStringLiteral("pizza.png") << std::optional<QString>(QStringLiteral(" /cache/pizza.png\n"))
            << QStringLiteral("/cache/pizza.png") << true;
        // No answer and a blank answer differ: the first keeps the original path, the second
        // replaces it and leaves nothing to show.
        QTest::newRow("blank answer is used")
            << QStringLiteral("pizza.png") << std::optional<QString>(QStringLiteral("   ")) << QString()
            << true;
    }
    void effectivePath() {
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, effective);
        QFETCH(bool, asked);
        // Records each call, so the comparison below also proves that the resolver is asked
        // exactly once and is handed the path without its surrounding blanks.
        QStringList seen;
        const MediaPathResolver resolver = [&](const QString &p) {
            seen << p;
            return answer;
        };
        QCOMPARE(KioskMediaSurface::effectivePath(path, resolver), effective);
        QCOMPARE(seen, asked ? QStringList{path.trimmed()} : QStringList());
        // Without a resolver the trimmed path is used.
        QCOMPARE(KioskMediaSurface::effectivePath(path, {}), path.trimmed());
    }

    void classify_data() {
        // Created here and not in the test, because the rows need its absolute path and the file
        // must exist when they are classified.
        const QString file = _dir.filePath(QStringLiteral("classify.png"));
        QVERIFY(writeFile(file, pngBytes(QSize(4, 4), kPictureColor)));
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("location");
        QTest::newRow("empty") << QString() << int(Kind::none) << QString();
        // An asset path becomes a Qt resource path by putting ":/" in front. The next row shows
        // that this happens only when the resource really exists.
        QTest::newRow("bundled asset") << QStringLiteral("assets/dish_teal.png") << int(Kind::appAsset)
                                       << QStringLiteral(":/assets/dish_teal.png");
        QTest::newRow("asset not bundled")
            << QStringLiteral("assets/none.png") << int(Kind::none) << QString();
        // The location keeps the address exactly as written, the space included, and classifying
        // sends no request, so nothing has to listen on that port.
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/m/a b.png") << int(Kind::network)
                              << QStringLiteral("http://127.0.0.1:9/m/a b.png");
        QTest::newRow("https any case") << QStringLiteral("HTTPS://127.0.0.1/a.png") << int(Kind::network)
                                        << QStringLiteral("HTTPS://127.0.0.1/a.png");
        QTest::newRow("address without host")
            << QStringLiteral("http:///a.png") << int(Kind::none) << QString();
        QTest::newRow("address with a bad host")
            << QStringLiteral("http://exa mple/a.png") << int(Kind::none) << QString();
        QTest::newRow("existing file") << file << int(Kind::localFile) << file;
        // The URI is turned back into a plain path, so the location equals that of the row above.
        QTest::newRow("file URI") << QUrl::fromLocalFile(file).toString() << int(Kind::localFile) << file;
        QTest::newRow("file URI of a missing file")
            << QUrl::fromLocalFile(_dir.filePath(QStringLiteral("gone.png"))).toString() << int(Kind::none)
            << QString();
        // The bracket opens an IPv6 host and is never closed, so no valid URL comes out of it.
        QTest::newRow("unparsable file URI")
            << QStringLiteral("file://[::1/x.png") << int(Kind::none) << QString();
        QTest::newRow("missing file")
            << _dir.filePath(QStringLiteral("gone.png")) << int(Kind::none) << QString();
        QTest::newRow("relative packages path")
            << QStringLiteral("packages/kiosk/pizza.png") << int(Kind::none) << QString();
    }
    void classify() {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, location);
        const MediaSource source = KioskMediaSurface::classify(path);
        QCOMPARE(int(source.kind), kind);
        QCOMPARE(source.location, location);
    }

    // The larger of the two ratios is applied to both sides, so the box is always filled. For
    // 200x100 into 50x50 the ratios are 0.25 and 0.5, and 0.5 gives 100x50. For 10x10 into 100x82
    // they are 10 and 8.2, and 10 gives 100x100.
    void coverSize_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("cover");
        QTest::newRow("wide into square") << QSize(200, 100) << QSize(50, 50) << QSize(100, 50);
        QTest::newRow("tall into square") << QSize(100, 200) << QSize(50, 50) << QSize(50, 100);
        QTest::newRow("small grows") << QSize(10, 10) << QSize(100, 82) << QSize(100, 100);
        QTest::newRow("same proportions") << QSize(400, 328) << QSize(100, 82) << QSize(100, 82);
    }
    void coverSize() {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(QSize, cover);
        QCOMPARE(KioskMediaSurface::coverSize(source, target), cover);
    }

    // A picture wider than its box shows its middle: the sides are cut, not squeezed.
    void decodeCoverKeepsTheMiddle() {
        // Three stripes, red, blue and red, each 100 wide. Covering 50x50 scales by 0.5 to 150x50,
        // and the middle 50 columns are exactly the blue stripe. Squeezing would put red at column
        // 2 instead. The samples stay two pixels from the edges, away from smoothing between
        // stripes.
        QImage striped(300, 100, QImage::Format_RGB32);
        striped.fill(Qt::red);
        // The temporary painter ends with this statement, so the drawing is complete before the
        // image is saved.
        QPainter(&striped).fillRect(100, 0, 100, 100, Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        striped.save(&buffer, "PNG");
        const QImage fitted = MediaPictureLoader::decodeCover(bytes, QSize(50, 50));
        QCOMPARE(fitted.size(), QSize(50, 50));
        QVERIFY(near(fitted.pixelColor(2, 25), Qt::blue));
        QVERIFY(near(fitted.pixelColor(47, 25), Qt::blue));
        QVERIFY(MediaPictureLoader::decodeCover(QByteArray("<html>404</html>"), QSize(50, 50)).isNull());
    }

    // The resolver maps a media name to the cached copy: the copy is drawn;
    // once it is deleted the very next draw is the placeholder.
    void cachedFileShownThenDeleted() {
        // The image name has blanks around it while the resolver compares with the bare name, so
        // the copy is found only if the path is trimmed before the resolver is asked.
        const QString cached = _dir.filePath(QStringLiteral("pizza_margherita.png"));
        QVERIFY(writeFile(cached, pngBytes(QSize(64, 64), kPictureColor)));
        const DishArt art = artFor(QStringLiteral(" pizza_margherita.png "), [cached](const QString &path) {
            return path == QLatin1String("pizza_margherita.png") ? std::optional<QString>(cached)
                                                                 : std::nullopt;
        });
        QVERIFY(near(backgroundOf(art), placeholderBackground())); // loading: placeholder first
        // Each retry draws again and lets the event loop run in between, which is how the finished
        // picture gets in.
        QTRY_VERIFY(near(centreOf(art), kPictureColor));
        QVERIFY(near(draw(art).pixelColor(1, 1), kPictureColor));

        // No event loop runs between the removal and the next draw, so the draw itself has to
        // notice that the file is gone, even though its picture is already loaded.
        QVERIFY(QFile::remove(cached));
        QVERIFY(near(backgroundOf(art), placeholderBackground()));
        QCOMPARE(stateOf(cached), MediaPicture::State::failed);
    }

    // A file rewritten in place is read again; the old picture stays up meanwhile.
    void changedFileIsReadAgain() {
        const QString file = _dir.filePath(QStringLiteral("changing.png"));
        QVERIFY(writeFile(file, pngBytes(QSize(8, 8), kPictureColor)));
        const DishArt art = artFor(file);
        draw(art);
        // The first picture must have arrived before the file is rewritten, or there would be no
        // old picture to keep on screen.
        QTRY_VERIFY(near(centreOf(art), kPictureColor));
        // Another length, so the change shows even within one tick of the file clock.
        QVERIFY(writeFile(file, pngBytes(QSize(8, 8), Qt::blue) + QByteArray(64, '\0')));
        // This draw notices the change and starts the new read, yet still shows the old colour.
        // The zero bytes added after the end of the PNG do not disturb its decoding.
        QVERIFY(near(centreOf(art), kPictureColor));
        QTRY_VERIFY(near(centreOf(art), Qt::blue));
    }

    void requesterRepaintedWhenPictureArrives() {
        const QString file = _dir.filePath(QStringLiteral("card.png"));
        QVERIFY(writeFile(file, pngBytes(QSize(32, 32), kPictureColor)));
        WatchedArtwork artwork;
        artwork.resize(kBox);
        artwork.setArt(artFor(file));
        artwork.show();
        QVERIFY(QTest::qWaitForWindowExposed(&artwork));
        QTRY_VERIFY(artwork.paintedWhenReady);
        // The grab has to come after the wait: grabbing paints the widget itself and could set
        // paintedWhenReady without any repaint from the loader.
        QVERIFY(near(artwork.grab().toImage().pixelColor(50, 41), kPictureColor));
    }

    void bundledAssetShown() {
        const DishArt art = artFor(QStringLiteral("assets/dish_teal.png"));
        draw(art);
        QTRY_VERIFY(near(centreOf(art), kAssetColor));
    }

    // Sources that never give a picture: each ends in the placeholder and the
    // loader's answer settles on failed (a FIFO would hang the test if read).
    void fallbacks_data() {
        // The special files are made once and used by all the rows. Opening a pipe that has no
        // writer blocks, so the loader must look at the type of a file before it opens it.
        QTest::addColumn<QString>("path");
        const QString fifo = _dir.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString folder = _dir.filePath(QStringLiteral("folder.png"));
        QVERIFY(QDir().mkpath(folder));
        const QString huge = _dir.filePath(QStringLiteral("huge.png"));
        {
            // The block closes the file before the rows use it. It begins with a valid picture and
            // is one byte past the cap, so size is the only ground for refusing it.
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(pngBytes(QSize(4, 4), kPictureColor)) > 0);
            QVERIFY(file.resize(MediaPictureLoader::maxSourceBytes + 1)); // sparse: no disk used
        }
        const QString corrupt = _dir.filePath(QStringLiteral("corrupt.png"));
        // The PNG signature is genuine and the rest is text, so a look at the first bytes is not
        // enough: decoding has to fail.
        QVERIFY(writeFile(corrupt, QByteArray("\x89PNG\r\n\x1a\n") + "not really a picture"));
        const QString link = _dir.filePath(QStringLiteral("link-to-pipe.png"));
        // The check on the type must follow the link, as it is the target that would block.
        QVERIFY(QFile::link(fifo, link));

        QTest::newRow("asset not bundled") << QStringLiteral("assets/menu/absent.png");
        QTest::newRow("relative packages path") << QStringLiteral("packages/kiosk/pizza.png");
        QTest::newRow("fifo") << fifo;
        QTest::newRow("link to a fifo") << link;
        QTest::newRow("folder") << folder;
        QTest::newRow("over the size cap") << huge;
        QTest::newRow("not a picture") << corrupt;
        QTest::newRow("bad file URI") << QStringLiteral("file://[::1/x.png");
    }
    void fallbacks() {
        QFETCH(QString, path);
        const DishArt art = artFor(path);
        QVERIFY(near(backgroundOf(art), placeholderBackground()));
        // The path goes through effectivePath() so that the loader is asked under the same key as
        // in the draw. The background is then checked again, because failing must not change what
        // is drawn.
        QTRY_COMPARE(stateOf(KioskMediaSurface::effectivePath(path, {})), MediaPicture::State::failed);
        QVERIFY(near(backgroundOf(art), placeholderBackground()));
    }

    void address_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("shown");
        QTest::newRow("picture") << QStringLiteral("/media/pizza.png") << true;
        QTest::newRow("404 page") << QStringLiteral("/media/missing.png") << false;
        QTest::newRow("404 carrying a picture") << QStringLiteral("/media/gone.png") << false;
        QTest::newRow("200 html page") << QStringLiteral("/media/login.png") << false;
        QTest::newRow("redirect not followed") << QStringLiteral("/media/moved.png") << false;
        QTest::newRow("body over the cap") << QStringLiteral("/media/huge.png") << false;
        QTest::newRow("cut off") << QStringLiteral("/media/cut.png") << false;
    }
    void address() {
        QFETCH(QString, route);
        QFETCH(bool, shown);
        FakeMaster master;
        QVERIFY(master.isListening());
        const QByteArray png = pngBytes(QSize(40, 40), kPictureColor);
        // Reused in the later rows to count hits: a redirect that was followed would end up here.
        FakeRoute &picture = master.on("GET", "/media/pizza.png").bytes(200, png, "image/png");
        master.on("GET", "/media/missing.png").text(404, "<html>Not found</html>", "text/html");
        // The status is a success, so this one can be refused only for its content. The 404 that
        // carries a valid picture is the opposite case, where only the status speaks against it.
        master.on("GET", "/media/login.png").text(200, "<html>Sign in</html>", "text/html");
        master.on("GET", "/media/moved.png")
            .empty(302)
            .header("Location", url(master, QStringLiteral("/media/pizza.png")).toUtf8());
        master.on("GET", "/media/gone.png").bytes(404, png, "image/png");
        // A valid picture with padding after its end: only the cap refuses it.
        QByteArray huge = png;
        huge.resize(int(MediaPictureLoader::maxSourceBytes + 1024), '\0');
        master.on("GET", "/media/huge.png").bytes(200, huge, "image/png");
        master.on("GET", "/media/cut.png").cutOff(200);

        const QString address = url(master, route);
        // The route serves as the media name and the resolver answers with the full address, so an
        // answer may lead to the network as well as to a cached file.
        const DishArt art =
            artFor(route, [address](const QString &) { return std::optional<QString>(address); });
        QVERIFY(near(backgroundOf(art), placeholderBackground()));
        // Each retry looks the address up again while the download is running. The request count
        // at the end shows that these lookups join the running one.
        QTRY_VERIFY(stateOf(address) != MediaPicture::State::loading);
        if (shown) {
            QVERIFY(near(centreOf(art), kPictureColor));
        } else {
            QVERIFY(near(backgroundOf(art), placeholderBackground()));
            QCOMPARE(stateOf(address), MediaPicture::State::failed);
            if (route != QLatin1String("/media/pizza.png")) QCOMPARE(picture.hits(), 0);
        }
        // Drawn again, even at another size: no second request.
        MediaPictureLoader::shared()->lookup(address, QSize(50, 50));
        // Lets a second request, if one was wrongly made, reach the server before the count is
        // read. The count of one also covers the failed rows: a failure is remembered and not
        // retried at each draw.
        uitest::drainEvents();
        QCOMPARE(master.requestCount("GET", route), 1);
    }

    // A picture whose answer runs past the cap is not read on: the download stops once its count passes
    // the cap, or before any byte when the announced length is already past it.
    void addressPastTheCapIsNotReadOn_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("no length, bytes past the cap") << false;
        QTest::newRow("Content-Length past the cap") << true;
    }
    void addressPastTheCapIsNotReadOn() {
        QFETCH(bool, announced);
        FakeMaster master;
        QVERIFY(master.isListening());
        const QString route =
            announced ? QStringLiteral("/media/announced.png") : QStringLiteral("/media/endless.png");
        // The announced answer sends a single byte and promises 300 MiB, so only the length can
        // stop it. The other sends one byte more than the cap with no length. Neither body ends,
        // so the failure cannot come from a completed download.
        if (announced)
            master.on("GET", route).unfinished(200, "x", 300LL * 1024 * 1024);
        else
            master.on("GET", route)
                .unfinished(200, QByteArray(int(MediaPictureLoader::maxSourceBytes + 1), 'x'));
        const QString address = url(master, route);
        QCOMPARE(stateOf(address), MediaPicture::State::loading);
        // The request must have arrived first: before that no answer is open either, and the zero
        // checked next would prove nothing.
        QTRY_COMPARE(master.requestCount("GET", route), 1);
        QTRY_COMPARE(master.unfinishedOpenCount(), 0);
        QTRY_COMPARE(stateOf(address), MediaPicture::State::failed);
    }

private:
    // Deleted with all its contents when the test object goes.
    QTemporaryDir _dir;
};

QTEST_MAIN(TestMediaSurface)
#include "tst_mediasurface.moc"
