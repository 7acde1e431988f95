// The whole update, from the manifest to the restart, on Linux: the local
// server offers and serves the archive, the detached install script runs
// with the stand-in tools against an app bundle in a temporary folder, and
// the app's quit is a stand-in process that ends. When the script cannot be
// written or started, the app does not quit.
#include "UpdaterFixture.h"

#include <QFile>

using namespace updatetest;

namespace {

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestUpdaterRestart : public QObject {
    Q_OBJECT
private slots:

    void wholeUpdate() {
        UpdaterFixture f;
        QVERIFY(f.place.isValid());
        // The "app" the script waits for: it ends when the updater quits it.
        StandInApp app;
        f.make(f.quittingApp(app));
        f.updater->start();
        f.offer();
        QVERIFY(f.check());
        QVERIFY(f.download());
        const QString archive = *f.updater->downloadedPath();

        auto restart = uitest::start(f.updater->restartToUpdate());
        QTRY_VERIFY(restart.done());
        QVERIFY(restart.value());

        const QString log = f.place.tempFolder() + QStringLiteral("/zelvo_waiter_macos_updater.log");
        QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains(QStringLiteral("=== Update installed ===")), 20000);
        QCOMPARE(f.place.installedVersion(), QStringLiteral("new"));
        QVERIFY(f.place.called(QStringLiteral("open ") + f.place.bundle()));
        QVERIFY(readText(log).contains(QStringLiteral("(PID=%1)").arg(app.pid())));
        // The script took the archive's folder with it.
        QVERIFY(!QFile::exists(archive));
        QVERIFY(f.archiveFolders().isEmpty());
        // Started once: a second request starts nothing.
        auto again = uitest::start(f.updater->restartToUpdate());
        QTRY_VERIFY(again.done());
        QVERIFY(!again.value());
    }

    // Whatever keeps the script from running keeps the app running too,
    // and says why; the verified archive stays for another try.
    void scriptNotStarted_data() {
        QTest::addColumn<QString>("bash");
        QTest::addColumn<QString>("executable"); // empty: the bundle's
        QTest::addColumn<bool>("removeArchive");
        QTest::addColumn<QString>("message");
        QTest::newRow("no interpreter") << "/nonexistent/bash" << QString() << false
                                        << "Impossible de lancer l'installation de la mise à jour.";
        QTest::newRow("tool path not absolute") << "bash" << QString() << false
                                                << "Impossible de préparer l'installation de la mise à jour.";
        QTest::newRow("archive gone") << "/bin/bash" << QString() << true
                                      << "L'archive de la mise à jour est introuvable : relancez le téléchargement.";
        QTest::newRow("not run from a bundle") << "/bin/bash" << "/usr/local/bin/zelvo_waiter" << false
                                               << "Installation impossible : l'application ne s'exécute pas depuis son bundle.";
    }
    void scriptNotStarted() {
        QFETCH(QString, bash);
        QFETCH(QString, executable);
        QFETCH(bool, removeArchive);
        UpdaterFixture f;
        int quits = 0;
        ZelvoDesktopUpdater::Options o = f.countingQuits(quits);
        o.processId = endedProcessId();
        o.tools.bash = bash;
        if (!executable.isEmpty()) o.executablePath = executable;
        f.make(o);
        f.offer();
        QVERIFY(f.check());
        QVERIFY(f.download());
        const QString archive = *f.updater->downloadedPath();
        if (removeArchive) QVERIFY(QFile::remove(archive));

        auto restart = uitest::start(f.updater->restartToUpdate());
        QTRY_VERIFY(restart.done());
        QVERIFY(!restart.value());
        QTEST(f.updater->statusMessage().value_or(QString()), "message");
        QCOMPARE(quits, 0);
        QCOMPARE(QFile::exists(archive), !removeArchive);
        QCOMPARE(f.place.installedVersion(), QStringLiteral("old"));
        QVERIFY(f.place.calls().isEmpty());
        // The folder is still the updater's: it goes with it.
        f.updater.reset();
        QVERIFY(f.archiveFolders().isEmpty());
    }

    void nothingDownloaded() {
        UpdaterFixture f;
        int quits = 0;
        f.make(f.countingQuits(quits));
        auto restart = uitest::start(f.updater->restartToUpdate());
        QTRY_VERIFY(restart.done());
        QVERIFY(!restart.value());
        QCOMPARE(quits, 0);
    }
};

QTEST_MAIN(TestUpdaterRestart)
#include "tst_updaterrestart.moc"
