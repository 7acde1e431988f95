// Pictures of the pairing screen for a person to look at (build/screens/,
// never committed): wide and compact, with and without the code panel and the
// revoked banner, with two masters listed.
#include "PairingScreenFixture.h"

#include <QDir>
#include <QTest>

using namespace pairingtest;

class TestPairingScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("refusal"); // the master's refusal code, or empty
        QTest::newRow("pairing_wide") << QSize(1280, 800) << QString();
        QTest::newRow("pairing_wide_code_panel") << QSize(1280, 800) << QStringLiteral("PAIRING_REQUIRED");
        QTest::newRow("pairing_wide_revoked") << QSize(1280, 800) << QStringLiteral("DEVICE_REVOKED");
        QTest::newRow("pairing_large") << QSize(1600, 900) << QString();
        QTest::newRow("pairing_compact") << QSize(420, 900) << QString();
        QTest::newRow("pairing_compact_code_panel") << QSize(390, 900) << QStringLiteral("PAIRING_REQUIRED");
        QTest::newRow("pairing_compact_revoked") << QSize(700, 900) << QStringLiteral("DEVICE_REVOKED");
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(QString, refusal);
        PairingFixture f(size);
        QVERIFY(f.master.isListening());
        QVERIFY(
            f.announce(fakemaster::announcement(f.master.port(), QStringLiteral("Le Zinc · Salle"), true)));
        FakeAnnouncer second(f.client->discoveryListenPort());
        QVERIFY(second.send(fakemaster::announcement(8091, QStringLiteral("Bistro du Port"))));
        QTRY_COMPARE(f.client->discoveredMasters().size(), 2);
        if (!refusal.isEmpty()) {
            f.master.on("POST", "/api/mesh/auth").json(403, fakemaster::refusal(refusal));
            auto run = uitest::start(f.client->connectToMaster(f.master.host(), f.master.port()));
            QTRY_VERIFY(run.done());
        }
        // The card frames and the refresh have settled.
        QVERIFY(zelvotest::letTimersFire(std::chrono::milliseconds(150)));
        const QImage picture = f.window.grab().toImage();
        QVERIFY(!picture.isNull());
        QDir().mkpath(QStringLiteral(ZELVO_SCREENSHOT_DIR));
        QVERIFY(picture.save(QStringLiteral(ZELVO_SCREENSHOT_DIR "/%1.png").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TestPairingScreenshots)
#include "tst_pairingscreenshots.moc"
