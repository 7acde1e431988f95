// The updater's download from a local server: the archive lands, verified,
// in a private folder of its own; every failure says why and leaves no file;
// a second caller joins the running download.
#include "UpdaterFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace updatetest;
using Answer = FakeUpdateServer::Answer;

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated. bounded(256)
// excludes its upper limit and yields 0 to 255; the array can start uninitialized because the loop
// writes it all.
QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(29);
    for (char &c : bytes) c = char(generator.bounded(256));
    return bytes;
}

// A file that cannot be opened reads as empty, which then fails the comparison with the archive
// instead of stopping the helper.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests share an order of calls. The archive is set before offer(), which by default takes its
// digest from it; check() then makes the updater hold the offer, and only then is there something
// to download. Changes to the server's answer come after offer(), so the manifest stays valid and
// only the download is affected.
class TestUpdaterDownload : public QObject {
    Q_OBJECT
private slots:

    void verifiedDownload() {
        UpdaterFixture f;
        f.make(f.options());
        // 3 x 1048576 + 17 = 3145745 bytes: large enough to report progress along the way, and not
        // a round size.
        f.archive = randomBytes(3 * 1024 * 1024 + 17);
        f.offer();
        QVERIFY(f.check());
        QList<double> fractions;
        QList<QString> statuses;
        // Connected after the check, so the first status recorded belongs to the download and not
        // to the offer.
        connect(f.updater.get(), &ZelvoDesktopUpdater::changed, this,
                [&] { statuses << f.updater->statusMessage().value_or(QString()); });
        QVERIFY(f.download([&](double fraction) { fractions << fraction; }));

        QVERIFY(!fractions.isEmpty());
        // Progress may repeat a value but must not go back.
        QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
        QCOMPARE(fractions.last(), 1.0);
        QCOMPARE(statuses.first(), QStringLiteral("Téléchargement de Zelvo Waiter v2.2.0…"));
        QVERIFY(statuses.contains(QStringLiteral("Vérification cryptographique SHA-256…")));
        QCOMPARE(f.updater->statusMessage(), QStringLiteral("Téléchargement prêt. Redémarrage…"));
        QCOMPARE(f.updater->progress(), 1.0);
        QVERIFY(!f.updater->isDownloading());

        const QString path = f.updater->downloadedPath().value_or(QString());
        QCOMPARE(readAll(path), f.archive);
        // In a folder of its own, which only its owner may enter.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QCOMPARE(folder.absolutePath(), QFileInfo(f.place.tempFolder()).absoluteFilePath());
        QVERIFY(folder.fileName().startsWith(QLatin1String("zelvo_waiter_update_")));
        // The mask keeps only the bits that would let the group or others read the folder, or
        // others enter it; none of them may be set.
        QCOMPARE(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("zelvo_waiter_update_")));
        QVERIFY(QFileInfo(path).fileName().endsWith(QLatin1String("_Zelvo-Waiter-2.2.0.zip")));
        QCOMPARE(f.server.requestCount(kArchivePath), 1);
    }

    // The manifest's digest in capitals with blanks around it still matches.
    void digestInCapitals() {
        UpdaterFixture f;
        f.make(f.options());
        f.archive = randomBytes(4096);
        // asGiven keeps the fixture from replacing this text with its own lower-case digest. It
        // has to pass twice: check() must accept its form, and the download must match it.
        f.offer({.sha256 = QStringLiteral("  ") + sha256Hex(f.archive).toUpper() + QStringLiteral(" ")},
                UpdaterFixture::Digest::asGiven);
        QVERIFY(f.check());
        QVERIFY(f.download());
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("wrongDigest");
        QTest::addColumn<qint64>("stallAfter");
        QTest::addColumn<QString>("message");
        const QByteArray octets = "application/octet-stream";
        QTest::newRow("404") << 404 << QByteArray("text/plain") << false << qint64(-1)
                             << "Échec du téléchargement : Code HTTP 404";
        // The redirect is not followed; 302 is reported like any other failing status.
        QTest::newRow("redirect") << 302 << octets << false << qint64(-1) << "Échec du téléchargement : Code HTTP 302";
        // Status 200 is not enough. The type is recognised despite its capitals and the charset
        // after it, and a page is refused before any digest is compared.
        QTest::newRow("an HTML page") << 200 << QByteArray("Text/HTML; charset=utf-8") << false << qint64(-1)
                                      << "Échec du téléchargement : Fichier de mise à jour introuvable sur le serveur.";
        // The digest has the right form, so the offer is made; the mismatch shows only once the
        // whole archive has arrived.
        QTest::newRow("wrong digest") << 200 << octets << true << qint64(-1)
                                      << "Échec de vérification d'intégrité (SHA-256 invalide).";
        // The body stops after 300 x 1024 = 307200 of 1048576 bytes. The message speaks in whole
        // seconds, so the 400 ms limit set below appears as 1 s.
        QTest::newRow("stalled body") << 200 << octets << false << qint64(300 * 1024)
                                      << "Échec du téléchargement : aucune donnée reçue depuis 1 s.";
        QTest::newRow("no byte at all") << 200 << octets << false << qint64(0)
                                        << "Échec du téléchargement : aucune donnée reçue depuis 1 s.";
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, wrongDigest);
        QFETCH(qint64, stallAfter);
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        // Short only where the server stalls on purpose.
        if (stallAfter >= 0) o.stallTimeout = std::chrono::milliseconds(400);
        f.make(o);
        f.archive = randomBytes(1024 * 1024);
        f.offer(wrongDigest ? ManifestOffer{.sha256 = QString(64, u'0')} : ManifestOffer{},
                wrongDigest ? UpdaterFixture::Digest::asGiven : UpdaterFixture::Digest::ofArchive);
        QVERIFY(f.check());
        // The full archive is sent even with a failing status or an HTML type, so there are bytes
        // that could wrongly be left on disk.
        Answer answer = Answer::page(status, contentType, f.archive);
        answer.stallAfter = stallAfter;
        f.server.serve(kArchivePath, answer);

        QVERIFY(!f.download());
        QTEST(f.updater->statusMessage().value_or(QString()), "message");
        QVERIFY(!f.updater->downloadedPath());
        QVERIFY(!f.updater->isDownloading());
        // On failure this prints the names of the folders left behind.
        QVERIFY2(f.archiveFolders().isEmpty(), qPrintable(f.archiveFolders().join(u' ')));
        // The offer stays: the waiter may try again.
        QVERIFY(f.updater->hasUpdate());
    }

    // Without a length, the progress stays at one half and the callback is
    // not called until the end.
    void unknownSize() {
        UpdaterFixture f;
        f.make(f.options());
        f.archive = randomBytes(2 * 1024 * 1024);
        f.offer();
        // -1 means the answer is not held back, and false leaves out its length.
        f.holdArchive(-1, false);
        QVERIFY(f.check());
        QList<double> seen;
        connect(f.updater.get(), &ZelvoDesktopUpdater::changed, this, [&] {
            // Restricted to the running download, because the progress changes to its final value
            // when it ends.
            if (f.updater->isDownloading()) seen << f.updater->progress();
        });
        int callbacks = 0;
        QVERIFY(f.download([&](double) { ++callbacks; }));
        QCOMPARE(callbacks, 0);
        // More than two values are needed for the checks below to mean something: the opening 0.0
        // and at least two reports during the transfer.
        QVERIFY(seen.size() > 2);
        QCOMPARE(seen.first(), 0.0);
        for (qsizetype i = 1; i < seen.size(); ++i) QCOMPARE(seen.at(i), 0.5);
        QCOMPARE(readAll(*f.updater->downloadedPath()), f.archive);
    }

    // No check has run, so no offer is held; the download ends with a message and no request.
    void nothingToDownload() {
        UpdaterFixture f;
        f.make(f.options());
        QVERIFY(!f.download());
        QCOMPARE(f.updater->statusMessage(),
                 QStringLiteral("Aucun lien de téléchargement disponible pour cette plateforme."));
        QCOMPARE(f.server.requestCount(kArchivePath), 0);
    }

    // One download at a time: a second caller joins the running one, gets
    // its progress and its result, and the archive is fetched once.
    void secondCallerJoins() {
        UpdaterFixture f;
        f.make(f.options());
        f.archive = randomBytes(1024 * 1024);
        f.offer();
        QVERIFY(f.check());
        // Stops at 262144 of 1048576 bytes, a quarter, so the second caller is sure to find the
        // download unfinished.
        f.holdArchive(256 * 1024);

        int firstCalls = 0;
        QList<double> joinedFractions;
        auto first = uitest::start(f.updater->downloadUpdate([&](double) { ++firstCalls; }));
        // The first callback proves that data is arriving before the second caller joins.
        QTRY_VERIFY(firstCalls > 0);
        auto joined = uitest::start(f.updater->downloadUpdate([&](double v) { joinedFractions << v; }));
        QVERIFY(!joined.done());
        f.server.resumeStalled();
        QTRY_VERIFY(first.done() && joined.done());
        QVERIFY(first.value());
        QVERIFY(joined.value());
        QVERIFY(!joinedFractions.isEmpty());
        // The joined caller missed the earlier fractions but still sees the end.
        QCOMPARE(joinedFractions.last(), 1.0);
        QCOMPARE(f.server.requestCount(kArchivePath), 1);
        QCOMPARE(f.archiveFolders().size(), 1);
        QCOMPARE(readAll(*f.updater->downloadedPath()), f.archive);
    }

    // A joined download that fails fails for both, and leaves nothing.
    void joinedFailure() {
        UpdaterFixture f;
        ZelvoDesktopUpdater::Options o = f.options();
        o.stallTimeout = std::chrono::milliseconds(400);
        f.make(o);
        f.archive = randomBytes(1024 * 1024);
        f.offer();
        QVERIFY(f.check());
        // Nothing resumes the server here, so the 400 ms stall limit is what ends the download for
        // both callers.
        f.holdArchive(256 * 1024);
        auto first = uitest::start(f.updater->downloadUpdate());
        auto joined = uitest::start(f.updater->downloadUpdate());
        QTRY_VERIFY(first.done() && joined.done());
        QVERIFY(!first.value() && !joined.value());
        QCOMPARE(f.server.requestCount(kArchivePath), 1);
        QVERIFY(f.archiveFolders().isEmpty());
    }

    // Plain http only from the master's origin: an offer held while the
    // master was another is not fetched.
    void archiveFromElsewhereIsNotFetched() {
        UpdaterFixture f;
        // Shared with the lambda, which reads the value anew on each call; the test can therefore
        // change the master after the check.
        auto master = std::make_shared<std::optional<QUrl>>(f.server.origin());
        ZelvoDesktopUpdater::Options o = f.options();
        o.masterOrigin = [master] { return *master; };
        f.make(o);
        f.offer();
        QVERIFY(f.check());
        *master = QUrl(QStringLiteral("http://127.0.0.2:9"));
        // The origin is tested again at download time, so an offer accepted under the earlier
        // master is refused without a request.
        QVERIFY(!f.download());
        QCOMPARE(f.updater->statusMessage(),
                 QStringLiteral("Échec du téléchargement : adresse de téléchargement non sécurisée (https requis)."));
        QCOMPARE(f.server.requestCount(kArchivePath), 0);
    }

    // A later failure drops the archive verified before.
    void laterFailureDropsTheOldArchive() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        QVERIFY(f.check());
        QVERIFY(f.download());
        // Copied now, because the failing download below clears downloadedPath().
        const QString first = *f.updater->downloadedPath();
        f.server.serve(kArchivePath, Answer::page(500, "text/plain", "boom"));
        QVERIFY(!f.download());
        QVERIFY(!f.updater->downloadedPath());
        QVERIFY(!QFile::exists(first));
        QVERIFY(f.archiveFolders().isEmpty());
    }

    // The updater goes away during a download: the download ends, its
    // folder with it.
    void updaterDestroyedDuringADownload() {
        UpdaterFixture f;
        f.make(f.options());
        f.archive = randomBytes(1024 * 1024);
        f.offer();
        QVERIFY(f.check());
        f.holdArchive(256 * 1024);
        auto run = uitest::start(f.updater->downloadUpdate());
        QTRY_COMPARE(f.server.requestCount(kArchivePath), 1);
        // Waits for received bytes, so the updater is destroyed in the middle of the transfer and
        // not before it.
        QTRY_VERIFY(f.updater->progress() > 0);
        // From here f.updater is null. The running call must still end, with false, and only the
        // server, the folder list and the call itself may be used.
        f.updater.reset();
        QTRY_VERIFY(run.done());
        QVERIFY(!run.value());
        QVERIFY(f.archiveFolders().isEmpty());
    }
};

QTEST_MAIN(TestUpdaterDownload)
#include "tst_updaterdownload.moc"
