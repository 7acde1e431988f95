// Pictures of the update pill and dialog over the app's home screen for a
// person to look at (build/screens/, never committed): both themes, wide and
// narrow; the dialog as it opens, while downloading, and after a refused
// archive.
#include "AppFixture.h"
#include "FakeUpdateServer.h"
#include "HomeScreenFixture.h"
#include "UpdateTestKit.h"
#include "ZelvoDesktopUpdatePill.h"

#include <QDir>
#include <QTest>

using namespace waitertest;
using Screen = ZelvoWaiterApp::Screen;
using Answer = FakeUpdateServer::Answer;

// Each row walks the real path through the app: log in, check for an update against a local fake
// server, open the dialog, start the install. It then saves a picture of the window. The checks
// only prove that the stage was reached and the file written; how it looks is left to the person
// who opens it.
class TestUpdateShots : public QObject {
    Q_OBJECT
private slots:

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("stage"); // pill, dialog, downloading, refused
        // Two themes, two sizes and four stages give 16 pictures.
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            for (const auto &[name, size] : {std::pair{"wide", QSize(1280, 800)}, {"narrow", QSize(390, 844)}}) {
                for (const char *stage : {"pill", "dialog", "downloading", "refused"}) {
                    // The row name is also the file name, for example update_pill_light_wide.png,
                    // so it must be unique and valid in a path.
                    QTest::addRow("update_%s_%s_%s", stage, theme, name) << size << dark << QString::fromLatin1(stage);
                }
            }
        }
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, stage);
        FakeUpdateServer server;
        updatetest::InstallPlace place;
        ZelvoDesktopUpdater::Options o;
        o.manifestUrl = server.url(QStringLiteral("/zelvo/pos/version.json"));
        o.testRun = true;
        o.executablePath = place.executable();
        o.tempFolder = place.tempFolder();
        // The origin is copied into the callback, so calling it does not depend on the server
        // object.
        o.masterOrigin = [origin = server.origin()] { return std::optional<QUrl>(origin); };
        o.tools = place.tools();
        AppFixture f({.dark = dark, .size = size, .updater = o});
        QVERIFY(f.connect(homeSnapshot()));
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QVERIFY(f.login());
        QTRY_COMPARE(f.app->currentScreen(), Screen::home);

        const QByteArray archive(4 * 1024 * 1024, 'z');
        Answer served = Answer::bytes(archive);
        // The server pauses after 42 percent: of 4,194,304 bytes, 1,761,607 are sent. The download
        // can then neither finish nor move on while the picture is taken.
        if (stage == QLatin1String("downloading")) served.stallAfter = archive.size() * 42 / 100;
        server.serve(QStringLiteral("/releases/Zelvo-Waiter-2.2.0.zip"), served);
        // For the refused stage the digest has the length of a real SHA-256 but is not that of the
        // archive, so the download completes and fails at the comparison.
        const QString digest = stage == QLatin1String("refused") ? QString(64, u'0') : updatetest::sha256Hex(archive);
        server.serve(QStringLiteral("/zelvo/pos/version.json"),
                     Answer::json(updatetest::manifest(
                         {.url = server.url(QStringLiteral("/releases/Zelvo-Waiter-2.2.0.zip")).toString(),
                          .sha256 = digest,
                          .changelog = {QStringLiteral("Plan de salle plus fluide sur les grandes salles"),
                                        QStringLiteral("Envoi en cuisine par cours plus clair"),
                                        QStringLiteral("Corrections de stabilité")}})));
        auto check = uitest::start(f.app->updater()->checkForUpdates());
        QTRY_VERIFY(check.done());
        QTRY_VERIFY(f.key(QStringLiteral("zelvo_desktop_update_pill")));

        if (stage != QLatin1String("pill")) {
            auto *pill = uitest::byKey<ZelvoDesktopUpdatePill>(f.app.get(), QStringLiteral("zelvo_desktop_update_pill"));
            QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(40, pill->height() / 2));
            QTRY_VERIFY(f.key(QStringLiteral("zelvo_desktop_update_dialog")));
        }
        if (stage == QLatin1String("downloading")) {
            f.tap(QStringLiteral("zelvo_desktop_update_install_btn"));
            // Set just under the 0.42 at which the server pauses, so the wait ends with the bar
            // close to its resting place.
            QTRY_VERIFY(f.app->updater()->progress() > 0.4);
        } else if (stage == QLatin1String("refused")) {
            f.tap(QStringLiteral("zelvo_desktop_update_install_btn"));
            // Asking for the digest's name in the message keeps a different failure, such as a
            // lost connection, from passing as this stage.
            QTRY_VERIFY(!f.app->updater()->isDownloading() && f.app->updater()->statusMessage() &&
                        f.app->updater()->statusMessage()->contains(QStringLiteral("SHA-256")));
        }
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(80)));
        const QImage picture = f.app->grab().toImage();
        QVERIFY(!picture.isNull());
        // Saving an image does not create missing folders, so the path is made first.
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
        // Lets a paused download run to its end, so the updater is idle before the app, the
        // install folder and the server are destroyed.
        server.resumeStalled();
        QTRY_VERIFY(!f.app->updater()->isDownloading());
    }
};

QTEST_MAIN(TestUpdateShots)
#include "tst_updateshots.moc"
