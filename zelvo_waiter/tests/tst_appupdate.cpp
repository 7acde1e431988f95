// The app and its updater: the update host wraps the chosen screen, and the
// quit for an install goes through the window's own close, so that the
// order screen's last write still reaches the master before the app ends.
#include "AppFixture.h"
#include "FakeOpenTabs.h"
#include "FakeUpdateServer.h"
#include "OrderScreenFixture.h"
#include "UpdateTestKit.h"
#include "ZelvoDesktopUpdateHost.h"

#include <QTest>

using namespace waitertest;
using Screen = ZelvoWaiterApp::Screen;

namespace {

const QString kManifestPath = QStringLiteral("/zelvo/pos/version.json");
const QString kArchivePath = QStringLiteral("/releases/Zelvo-Waiter-2.2.0.zip");

ZelvoDesktopUpdater::Options updaterOptions(const FakeUpdateServer &server, const updatetest::InstallPlace &place,
                                            qint64 appProcess) {
    ZelvoDesktopUpdater::Options o;
    o.manifestUrl = server.url(kManifestPath);
    o.testRun = true;
    o.executablePath = place.executable();
    o.tempFolder = place.tempFolder();
    o.masterOrigin = [origin = server.origin()] { return std::optional<QUrl>(origin); };
    o.tools = place.tools();
    o.processId = appProcess;
    return o;
}

// A signed archive of version "new" and the manifest offering it as 2.2.0.
void serveOffer(FakeUpdateServer &server) {
    const QByteArray archive = updatetest::zipArchive(QStringLiteral("Zelvo Waiter.app"), QStringLiteral("new"),
                                                      QStringLiteral("ABCDE12345"));
    server.serve(kArchivePath, FakeUpdateServer::Answer::bytes(archive));
    server.serve(kManifestPath, FakeUpdateServer::Answer::json(updatetest::manifest(
                                    {.url = server.url(kArchivePath).toString(),
                                     .sha256 = updatetest::sha256Hex(archive)})));
}

template <typename T> bool finish(uitest::Started<T> run) {
    return QTest::qWaitFor([&] { return run.done(); }, 20000) && bool(run.value());
}

} // namespace

class TestAppUpdate : public QObject {
    Q_OBJECT
private slots:

    // Every chosen screen sits in the update host, whose pill follows the
    // app's updater.
    void screensSitInTheUpdateHost() {
        FakeUpdateServer server;
        updatetest::InstallPlace place;
        AppFixture f({.updater = updaterOptions(server, place, updatetest::endedProcessId())});
        auto *host = qobject_cast<ZelvoDesktopUpdateHost *>(f.host()->rootPage());
        QVERIFY(host);
        QCOMPARE(host->updater(), f.app->updater());
        QCOMPARE(f.rootKey(), QStringLiteral("zelvo_pairing_screen"));
        QVERIFY(!f.key(QStringLiteral("zelvo_desktop_update_pill")));

        serveOffer(server);
        QVERIFY(finish(uitest::start(f.app->updater()->checkForUpdates())));
        QVERIFY(f.key(QStringLiteral("zelvo_desktop_update_pill")));

        QVERIFY(f.connect());
        QTRY_COMPARE(f.app->currentScreen(), Screen::pin);
        QCOMPARE(f.rootKey(), QStringLiteral("waiter_pin_screen"));
        QVERIFY(f.key(QStringLiteral("zelvo_desktop_update_pill")));
    }

    // The install's quit is the window's close: the open order screen
    // writes its note first, and the window goes only once that is answered.
    void installQuitWritesTheNoteFirst() {
        FakeUpdateServer server;
        updatetest::InstallPlace place;
        QVERIFY(place.isValid());
        updatetest::StandInApp standIn; // the process the install script waits for
        AppFixture f({.size = QSize(1280, 800), .updater = updaterOptions(server, place, standIn.pid())});
        FakeOpenTabs tabs(f.master);
        tabs.setTab("t2", 2, QJsonArray{tabLine("l1", 1, "Tajine", 1, 1, 20)});
        tabs.writeDelayMs = 800;
        QVERIFY(f.openTable(orderSnapshot(), "t2"));
        f.tap("dish_card_3");

        serveOffer(server);
        ZelvoDesktopUpdater *updater = f.app->updater();
        QVERIFY(finish(uitest::start(updater->checkForUpdates())));
        QVERIFY(finish(uitest::start(updater->downloadUpdate())));
        QCOMPARE(tabs.writeCount(), 0);

        QVERIFY(finish(uitest::start(updater->restartToUpdate())));
        QVERIFY(f.app->isVisible());
        QTRY_COMPARE(tabs.writeCount(), 1);
        QTRY_VERIFY(!f.app->isVisible());
        QCOMPARE(tabs.tab("t2").items.size(), 2);

        // The app is gone: the script installs.
        standIn.end();
        QTRY_VERIFY_WITH_TIMEOUT(place.installedVersion() == QStringLiteral("new"), 20000);
    }
};

QTEST_MAIN(TestAppUpdate)
#include "tst_appupdate.moc"
