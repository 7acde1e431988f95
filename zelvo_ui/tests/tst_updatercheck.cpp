// The updater's schedule and its manifest check against a local server:
// when it checks, which offers it holds and which it refuses, and what a
// dismissed pill and a disposed updater do.
#include "UpdaterFixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace updatetest;

namespace {
// Fires a timer once, now, and gives it its interval back (a periodic one
// runs on; a single-shot one is spent) inside that very timeout, so that it
// cannot fire a second time meanwhile.
void fireOnce(QTimer *timer) {
    // Read before start(0) below, which overwrites the interval with 0 and would leave nothing to
    // restore.
    const std::chrono::milliseconds interval = timer->intervalAsDuration();
    const bool periodic = !timer->isSingleShot();
    // The lambda captures by value, so a plain bool would be copied and the wait below would never
    // see it change. Shared ownership also keeps the flag alive if the wait gives up and this
    // function returns before the timeout.
    auto fired = std::make_shared<bool>(false);
    // The handle exists only once connect() has returned, after the lambda has copied its
    // captures. Sharing the object lets the handler read the handle assigned to it afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(timer, &QTimer::timeout, timer, [=] {
        *fired = true;
        // Disconnected first, so that later timeouts of the same timer no longer reach this
        // handler.
        QObject::disconnect(*connection);
        timer->setInterval(interval);
        // A single-shot timer is already inactive when it emits timeout, so it gets its interval
        // back without running again; only a periodic one needs the restart.
        if (periodic) timer->start(interval);
    });
    timer->start(0);
    // Runs the event loop until the timeout has been delivered. If it never comes, the macro
    // returns from this helper only, and the calling test goes on with the failure recorded.
    QTRY_VERIFY(*fired);
}
} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data supplies the rows
// for the slot of the same name without that ending. Apart from the first test, which needs no
// server, each one builds its own UpdaterFixture, so no offer, timer or request count passes from
// one test to the next.
class TestUpdaterCheck : public QObject {
    Q_OBJECT
private slots:

    // Built without options and never started, so the accessors show the defaults compiled into
    // the updater.
    void builtInValues() {
        const ZelvoDesktopUpdater updater;
        QCOMPARE(updater.appId().id, QStringLiteral("waiter"));
        QCOMPARE(updater.manifestUrl().scheme(), QStringLiteral("https"));
        QCOMPARE(updater.manifestUrl().path(), QStringLiteral("/zelvo/pos/version.json"));
        QCOMPARE(updater.initialDelay(), std::chrono::milliseconds(4000));
        // 4 h x 60 x 60 x 1000 = 14400000 ms.
        QCOMPARE(updater.checkInterval(), std::chrono::milliseconds(14400000));
        QCOMPARE(updater.currentVersion(), QStringLiteral("2.1.5"));
        QCOMPARE(updater.currentBuildNumber(), 88);
        QVERIFY(!updater.hasUpdate());
    }

    // A test run reads the bundle's version and schedules nothing.
    void testRunSchedulesNothing() {
        // Build 95 differs from the built-in 88, so the comparison below can only pass if the
        // number really came from the fixture's bundle.
        UpdaterFixture f(QStringLiteral("2.1.5"), 95);
        QVERIFY(f.place.isValid());
        f.make(f.options());
        f.updater->start();
        QVERIFY(f.updater->isStarted());
        QCOMPARE(f.updater->currentBuildNumber(), 95);
        // The timers are not merely stopped: they are never created, and both accessors return
        // null.
        QVERIFY(!f.updater->startupTimer());
        QVERIFY(!f.updater->periodicTimer());
    }

    // A check 4 s after start, then every 4 hours; the periodic one waits
    // while a download runs.
    void scheduledChecks() {
        UpdaterFixture f;
        f.offer();
        ZelvoDesktopUpdater::Options o = f.options();
        // With the fixture's options left as they are, start() creates no timers, as the test
        // above shows.
        o.testRun = false;
        f.make(o);
        f.updater->start();
        QTimer *first = f.updater->startupTimer();
        QTimer *periodic = f.updater->periodicTimer();
        QVERIFY(first && periodic);
        QVERIFY(first->isSingleShot() && first->isActive());
        QCOMPARE(first->intervalAsDuration(), std::chrono::milliseconds(4000));
        QVERIFY(!periodic->isSingleShot() && periodic->isActive());
        QCOMPARE(periodic->intervalAsDuration(), std::chrono::milliseconds(14400000));
        f.updater->start(); // once only
        // The same pointer as before the second start() shows that the running timer was not
        // replaced.
        QCOMPARE(f.updater->startupTimer(), first);

        // Stands in for the four-second wait. The request reaching the server and the offer being
        // held are awaited separately, because the count goes up before the answer has been read.
        fireOnce(first);
        QTRY_COMPARE(f.server.requestCount(kManifestPath), 1);
        QTRY_VERIFY(f.updater->hasUpdate());
        fireOnce(periodic);
        QTRY_COMPARE(f.server.requestCount(kManifestPath), 2);
        // The second check must be over before the download begins, or the later isChecking() test
        // could see this check instead of one started by the timer.
        QTRY_VERIFY(!f.updater->isChecking());

        // Keeps the archive's answer unfinished, so the download is still running when the
        // periodic timer fires.
        f.holdArchive(10);
        auto download = uitest::start(f.updater->downloadUpdate());
        QTRY_COMPARE(f.server.requestCount(kArchivePath), 1);
        QVERIFY(f.updater->isDownloading());
        fireOnce(periodic);
        // fireOnce() returns only after the timeout was delivered, so a check started by it would
        // show here; the manifest count staying at 2 confirms that none was sent.
        QVERIFY(!f.updater->isChecking());
        QCOMPARE(f.server.requestCount(kManifestPath), 2);
        // Lets the held download finish before the fixture and its server go out of scope.
        f.server.resumeStalled();
        QTRY_VERIFY(download.done());
    }

    void storedPreference_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: not stored
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    }
    void storedPreference() {
        QFETCH(QVariant, stored);
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        o.testRun = false;
        if (stored.isValid()) {
            // The inner scope matters: QSettings writes pending changes when it is destroyed, so
            // the preference is in the file before the updater is made.
            QSettings settings(o.settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("zelvo_desktop_auto_check_updates"), stored);
        }
        f.make(o);
        f.updater->start();
        // QTEST compares with the row's column of that name, so "scheduled" needs no QFETCH. Both
        // timers follow the same preference: either both exist or neither does.
        QTEST(f.updater->startupTimer() != nullptr, "scheduled");
        QTEST(f.updater->periodicTimer() != nullptr, "scheduled");
    }

    // Against the running 2.1.5 build 88.
    void offers_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer version") << "2.2.0" << qint64(91) << false << true;
        QTest::newRow("same version and build") << "2.1.5" << qint64(88) << false << false;
        QTest::newRow("same version, next build") << "2.1.5" << qint64(89) << false << true;
        // The version decides first: 2.1.6 beats 2.1.5 although build 10 is below 88. Builds count
        // only between equal versions, as with 89 against 88 in the row above.
        QTest::newRow("newer version, lower build") << "2.1.6" << qint64(10) << false << true;
        // The reverse case: build 500 is far above 88 but cannot make up for the older version
        // 2.1.4.
        QTest::newRow("older version") << "2.1.4" << qint64(500) << false << false;
        QTest::newRow("mandatory") << "2.2.0" << qint64(91) << true << true;
    }
    void offers() {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(bool, mandatory);
        QFETCH(bool, offered);
        UpdaterFixture f;
        f.make(f.options());
        f.offer({.version = version, .build = build, .mandatory = mandatory,
                 .changelog = {QStringLiteral("Plus rapide")}});
        QSignalSpy notified(f.updater.get(), &ZelvoDesktopUpdater::changed);
        const std::optional<ZelvoDesktopUpdateInfo> offer = f.check();
        // The returned value, the held offer and the banner must agree for a fresh updater with
        // nothing dismissed.
        QCOMPARE(offer.has_value(), offered);
        QCOMPARE(f.updater->hasUpdate(), offered);
        QCOMPARE(f.updater->shouldShowBanner(), offered);
        QVERIFY(notified.count() >= 2); // checking, then its end
        QVERIFY(!f.updater->isChecking());
        // Without an offer the optional is empty, and the lines below would dereference it.
        if (!offered) return;
        QCOMPARE(offer->version, version);
        QCOMPARE(offer->mandatory, mandatory);
        QCOMPARE(offer->changelog, QStringList{QStringLiteral("Plus rapide")});
        QCOMPARE(f.updater->statusMessage(), QStringLiteral("Mise à jour v%1 disponible.").arg(version));
    }

    // Nothing unverified is offered: no digest, or an archive that is
    // neither https nor on the master's origin, is no offer.
    void refusedOffers_data() {
        QTest::addColumn<QString>("url"); // empty: the local archive
        QTest::addColumn<QString>("sha256"); // "-": none
        QTest::addColumn<QString>("status");
        QTest::newRow("no digest") << QString() << "-"
                                   << "Mise à jour v2.2.0 indisponible : empreinte SHA-256 absente du manifeste.";
        // A SHA-256 digest has 64 hex digits; six are treated like none at all, with the same
        // message.
        QTest::newRow("digest too short") << QString() << "abc123"
                                          << "Mise à jour v2.2.0 indisponible : empreinte SHA-256 absente du manifeste.";
        // The digest has a valid form here, so the address alone causes the refusal: plain http on
        // a host other than the local server's.
        QTest::newRow("plain http elsewhere") << "http://127.0.0.2:1/a.zip" << QString(64, u'a')
                                              << "Mise à jour v2.2.0 indisponible : adresse de téléchargement non sécurisée.";
    }
    void refusedOffers() {
        QFETCH(QString, url);
        QFETCH(QString, sha256);
        UpdaterFixture f;
        f.make(f.options());
        ManifestOffer offer{.url = url};
        if (sha256 != QLatin1String("-")) offer.sha256 = sha256;
        // asGiven makes the fixture serve the digest from the row, or its absence, rather than the
        // archive's real one.
        f.offer(offer, UpdaterFixture::Digest::asGiven);
        QVERIFY(!f.check());
        QVERIFY(!f.updater->hasUpdate());
        QTEST(f.updater->statusMessage().value_or(QString()), "status");
    }

    // A later check that finds no newer build withdraws the offer; one that
    // cannot be read leaves it.
    void laterChecks_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        // Address and digest are acceptable, so only the version, equal to the running one,
        // withdraws the offer.
        QTest::newRow("same version now") << 200 << manifest({.version = QStringLiteral("2.1.5"), .build = 88,
                                                              .url = QStringLiteral("https://cdn.example/a.zip"),
                                                              .sha256 = QString(64, u'a')})
                                          << false;
        // This is a readable answer, just not one that can be offered, so it withdraws the earlier
        // offer instead of keeping it.
        QTest::newRow("newer without an address") << 200 << QByteArray(R"({"version":"2.3.0"})") << false;
        QTest::newRow("404") << 404 << QByteArray("{}") << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>oops</html>") << true;
        QTest::newRow("a list") << 200 << QByteArray("[1,2]") << true;
        // One field of the wrong type makes the whole manifest unreadable: 2.3.0 is not offered
        // and the earlier offer stays.
        QTest::newRow("suite of the wrong type") << 200 << QByteArray(R"({"version":"2.3.0","suite":[]})") << true;
    }
    void laterChecks() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        QVERIFY(f.check());
        // Replaces the manifest only after the first check has stored an offer, so the second
        // check has something to keep or withdraw.
        f.server.serve(kManifestPath, FakeUpdateServer::Answer::page(status, "application/json", body));
        const std::optional<ZelvoDesktopUpdateInfo> after = f.check();
        QCOMPARE(after.has_value(), kept);
        QCOMPARE(f.updater->hasUpdate(), kept);
        // Two requests prove that a kept offer outlived a real second answer and was not returned
        // without asking.
        QCOMPARE(f.server.requestCount(kManifestPath), 2);
    }

    // One check at a time: a second caller gets the current offer at once.
    void oneCheckAtATime() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        QVERIFY(f.check());
        FakeUpdateServer::Answer slow = FakeUpdateServer::Answer::json(manifest({.version = QStringLiteral("2.3.0"),
                                                                                 .url = f.server.url(kArchivePath).toString(),
                                                                                 .sha256 = sha256Hex(f.archive)}));
        // The answer stops after five bytes, which keeps the first check open while the second
        // caller arrives.
        slow.stallAfter = 5;
        f.server.serve(kManifestPath, slow);
        auto first = uitest::start(f.updater->checkForUpdates());
        QTRY_COMPARE(f.server.requestCount(kManifestPath), 2);
        QVERIFY(f.updater->isChecking());
        // Returns the 2.2.0 held from the earlier check, since 2.3.0 has not been read yet, and
        // sends no third request.
        const std::optional<ZelvoDesktopUpdateInfo> second = f.check();
        QVERIFY(second);
        QCOMPARE(second->version, QStringLiteral("2.2.0"));
        QCOMPARE(f.server.requestCount(kManifestPath), 2);
        f.server.resumeStalled();
        QTRY_VERIFY(first.done());
        QCOMPARE(first.value()->version, QStringLiteral("2.3.0"));
    }

    // A manifest that does not come within the deadline is no answer.
    void slowManifest() {
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        o.manifestDeadline = std::chrono::milliseconds(200);
        f.make(o);
        f.offer();
        FakeUpdateServer::Answer held = FakeUpdateServer::Answer::json("{}");
        // Held back from the first byte, so only the 200 ms deadline can end the check. No offer
        // was held before, so the result is empty.
        held.stallAfter = 0;
        f.server.serve(kManifestPath, held);
        QVERIFY(!f.check());
        QVERIFY(!f.updater->isChecking());
    }

    // The manifest is read over https, or plain http from the master only.
    void manifestFromElsewhereIsNotAsked() {
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        // With no master known, the local server's plain http address matches no allowed origin,
        // and the check ends before a request is sent.
        o.masterOrigin = [] { return std::optional<QUrl>(); };
        f.make(o);
        f.offer();
        QVERIFY(!f.check());
        QCOMPARE(f.server.requestCount(kManifestPath), 0);
        QVERIFY(!f.updater->isChecking());
    }

    void dismissingThePill() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        QVERIFY(f.check());
        f.updater->dismissBanner();
        // The key joins version and build, so a dismissal covers exactly one build: 2.2.0+91 stays
        // hidden when checked again, while build 92 of the same version brings the pill back.
        QCOMPARE(f.updater->dismissedKey(), QStringLiteral("2.2.0+91"));
        QVERIFY(f.updater->hasUpdate());
        QVERIFY(!f.updater->shouldShowBanner());
        QVERIFY(f.check());
        QVERIFY(!f.updater->shouldShowBanner());
        f.offer({.build = 92});
        QVERIFY(f.check());
        QVERIFY(f.updater->shouldShowBanner());

        f.offer({.version = QStringLiteral("2.3.0"), .mandatory = true});
        QVERIFY(f.check());
        f.updater->dismissBanner();
        // A mandatory offer ignores the dismissal and keeps its banner.
        QVERIFY(f.updater->shouldShowBanner());
    }

    void disposedUpdaterIsSilent() {
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        // Real timers are needed here, because the test reads them after dispose(), which stops
        // them but leaves the objects in place.
        o.testRun = false;
        f.make(o);
        f.offer();
        f.updater->start();
        QSignalSpy notified(f.updater.get(), &ZelvoDesktopUpdater::changed);
        f.updater->dispose();
        QVERIFY(!f.updater->startupTimer()->isActive());
        QVERIFY(!f.updater->periodicTimer()->isActive());
        QVERIFY(!f.check());
        auto download = uitest::start(f.updater->downloadUpdate());
        // Checked without running the event loop: the call must finish at once, with a false
        // result.
        QVERIFY(download.done() && !download.value());
        f.updater->dismissBanner();
        QCOMPARE(notified.count(), 0);
        QCOMPARE(f.server.requestCount(kManifestPath), 0);
    }

    // Disposed while a check runs: it ends without a word.
    void disposedDuringACheck() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        auto run = uitest::start(f.updater->checkForUpdates());
        // Created after the check has begun, so the signal announcing its start is not counted,
        // only what follows.
        QSignalSpy notified(f.updater.get(), &ZelvoDesktopUpdater::changed);
        f.updater->dispose();
        // Silence does not mean a hang: the caller waiting on the check still gets its end.
        QTRY_VERIFY(run.done());
        QCOMPARE(notified.count(), 0);
    }
};

QTEST_MAIN(TestUpdaterCheck)
#include "tst_updatercheck.moc"
