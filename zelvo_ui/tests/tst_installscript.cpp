// The install script under bash, with stand-ins for the macOS tools: it
// installs a signed bundle of the running app's signer over the app, and
// for every step that fails (unpacking, the signature, the move and copy,
// the administrator copy, the relaunch) it leaves the old app in place.
#include "UpdateInstallScript.h"
#include "UpdateTestKit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace updatetest;

namespace {

// An exit code of -1 means that the script did not finish in time; no test expects it, so a
// hanging script fails the comparison.
struct Run {
    int exitCode = -1;
    QString log;
};

// The archive in a private folder of tmp/ with the script beside it, as the
// app leaves them.
struct Prepared {
    QString script;
    QString archive;
    // The full argument list for bash: the script's path first, then what the script itself
    // receives.
    QStringList arguments;
};

// With the default process id the app has already quit, so the script has nothing to wait for.
// Write errors are not reported here; they show when the script runs.
Prepared prepare(const InstallPlace &place, const QByteArray &archive, const QString &archiveName,
                 const QString &target, qint64 pid = endedProcessId()) {
    Prepared prepared;
    const QString folder = place.tempFolder() + QStringLiteral("/zelvo_waiter_update_test");
    QDir().mkpath(folder);
    prepared.archive = folder + u'/' + archiveName;
    QFile file(prepared.archive);
    if (file.open(QIODevice::WriteOnly)) file.write(archive);
    // Closing flushes what QFile still holds, so bash and the tools see the whole file.
    file.close();
    prepared.script = folder + QStringLiteral("/zelvo_waiter_macos_updater.sh");
    QFile script(prepared.script);
    if (script.open(QIODevice::WriteOnly)) script.write(UpdateInstallScript::text(place.tools()).toUtf8());
    script.close();
    const UpdateInstallScript::Arguments arguments{
        .appProcessId = pid,
        .archivePath = prepared.archive,
        .targetBundle = target,
        .bundleName = QStringLiteral("Zelvo Waiter.app"),
        .logFile = place.tempFolder() + QStringLiteral("/zelvo_waiter_macos_updater.log"),
        .runningBundle = place.bundle(),
    };
    prepared.arguments = QStringList{prepared.script} + arguments.toList();
    return prepared;
}

// Takes the caller's QProcess, so that a test can act while the script is still running.
void startScript(QProcess &process, const InstallPlace &place, const Prepared &prepared) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Temporary folders made under TMPDIR then land in the place's tmp/, where the tests look for
    // leftovers, and not in the system's.
    environment.insert(QStringLiteral("TMPDIR"), place.tempFolder());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/bash"), prepared.arguments);
}

// Waits up to a minute. On a timeout the result keeps its -1 and an empty log, and the QProcess
// kills the script as it goes out of scope.
Run runScript(const InstallPlace &place, const Prepared &prepared) {
    QProcess process;
    startScript(process, place, prepared);
    Run run;
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitCode();
    QFile log(place.tempFolder() + QStringLiteral("/zelvo_waiter_macos_updater.log"));
    if (log.open(QIODevice::ReadOnly)) run.log = QString::fromUtf8(log.readAll());
    return run;
}

int indexOfCall(const InstallPlace &place, const QString &prefix) {
    const QStringList calls = place.calls();
    for (int i = 0; i < calls.size(); ++i) {
        if (calls.at(i).startsWith(prefix)) return i;
    }
    return -1;
}

} // namespace

// Each run of a test makes an InstallPlace of its own, so faults, logged calls and installed files
// do not carry over from one row to the next.
class TestInstallScript : public QObject {
    Q_OBJECT
private slots:

    void installSteps_data() {
        QTest::addColumn<QStringList>("faults");  // "name" or "name=content"
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QString>("archiveApp"); // empty: no bundle in the archive
        QTest::addColumn<QString>("archiveTeam");
        QTest::addColumn<QString>("runningTeam"); // empty: the running app is unsigned
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("verified"); // the signature check passed

        const QString zip = QStringLiteral("zelvo_waiter_update_1718000000000_Zelvo-Waiter-2.2.0.zip");
        const QString team = QStringLiteral("ABCDE12345");
        // The bundle in the archive has another name than the installed one, so the rows also show
        // that the update lands at the target's path, not under the archive's name.
        const QString other = QStringLiteral("Zelvo Waiter 2.2.app");
        QTest::newRow("zip installs") << QStringList() << zip << other << team << team << "new" << 0 << true;
        QTest::newRow("disk image, name in capitals")
            << QStringList() << QStringLiteral("zelvo_waiter_update_1_ZELVO.DMG") << other << team << team << "new"
            << 0 << true;
        QTest::newRow("ditto cannot unpack, unzip does")
            << QStringList{"fail_ditto_extract"} << zip << other << team << team << "new" << 0 << true;
        QTest::newRow("signature fails") << QStringList{"fail_codesign"} << zip << other << team << team << "old"
                                         << 1 << false;
        QTest::newRow("signed by another team") << QStringList() << zip << other << "ZZZZZ99999" << team << "old"
                                                << 1 << false;
        // The archive is signed as in the first row; with no team on the running app to compare
        // with, it still must not go in.
        QTest::newRow("running app has no team") << QStringList() << zip << other << team << "" << "old" << 1 << false;
        QTest::newRow("copy fails, administrator refused")
            << QStringList{"fail_mv_install", "fail_ditto_copy=9", "refuse_admin"} << zip << other << team << team
            << "old" << 0 << true;
        // The one failure is used up by the first copy, so the copy that osascript starts goes
        // through.
        QTest::newRow("copy fails, administrator copies")
            << QStringList{"fail_mv_install", "fail_ditto_copy=1"} << zip << other << team << team << "new" << 0 << true;
        // Here osascript does run its command, but with nine failures set that copy fails as well.
        QTest::newRow("copy fails, administrator copy fails too")
            << QStringList{"fail_mv_install", "fail_ditto_copy=9"} << zip << other << team << team << "old" << 0 << true;
        // Only a bundle whose version reads "new" refuses to open. Once the old one is back,
        // opening it works, which the check for the `open` call relies on.
        QTest::newRow("relaunch fails") << QStringList{"fail_open=new"} << zip << other << team << team << "old"
                                        << 1 << true;
        // The archive holds just a README, so there is nothing to verify and the signature check
        // is not reached.
        QTest::newRow("no app in the archive") << QStringList() << zip << "" << team << team << "old" << 0 << false;
    }
    void installSteps() {
        QFETCH(QStringList, faults);
        QFETCH(QString, archiveName);
        QFETCH(QString, archiveApp);
        QFETCH(QString, archiveTeam);
        QFETCH(QString, runningTeam);
        QFETCH(QString, installed);
        QFETCH(int, exitCode);
        QFETCH(bool, verified);

        InstallPlace place;
        QVERIFY(place.isValid());
        for (const QString &fault : faults) {
            // "fail_ditto_copy=9" gives the name and the content 9; a bare "fail_codesign" has no
            // second part and gets 1.
            const QStringList parts = fault.split(u'=');
            place.setFault(parts.first(), parts.value(1, QStringLiteral("1")));
        }
        place.setRunningTeam(runningTeam);
        const QByteArray archive = zipArchive(archiveApp, QStringLiteral("new"), archiveTeam);
        QVERIFY(!archive.isEmpty());
        const Prepared prepared = prepare(place, archive, archiveName, place.bundle());
        const Run run = runScript(place, prepared);

        QCOMPARE(run.exitCode, exitCode);
        // The exit code alone does not tell whether the update went in: several rows end with 0
        // and still keep the old version.
        QCOMPARE(place.installedVersion(), installed);
        QVERIFY2(run.log.contains(QStringLiteral("=== [Zelvo Suite Updater macOS] Starting at")), qPrintable(run.log));
        // Nothing half-done stays next to the app, and the download is gone.
        QVERIFY(!QFile::exists(place.bundle() + QStringLiteral("/Contents/partial")));
        QVERIFY(!QFile::exists(place.bundle() + QStringLiteral(".zelvo_bak")));
        QVERIFY(!QFile::exists(place.bundle() + QStringLiteral(".zelvo_failed")));
        QVERIFY(!QFile::exists(prepared.archive));
        QVERIFY(!QFile::exists(prepared.script));
        // The private folder itself has to go, not only the two files in it.
        QVERIFY(!QFileInfo::exists(QFileInfo(prepared.archive).absolutePath()));
        QVERIFY(QDir(place.tempFolder()).entryList({QStringLiteral("zelvo_suite_*")}, QDir::Dirs).isEmpty());
        // Whatever happened, the app at the target is opened again.
        QVERIFY(place.called(QStringLiteral("open ") + place.bundle()));
        // The quarantine goes only from a bundle that passed the check.
        const int check = indexOfCall(place, QStringLiteral("codesign --verify --deep --strict -R =anchor apple generic"));
        const int unquarantine = indexOfCall(place, QStringLiteral("xattr -cr"));
        if (verified) {
            // Checked first because a missing check gives -1, and any index of the xattr call
            // would be greater than that.
            QVERIFY(check >= 0);
            QVERIFY(unquarantine > check);
        } else {
            QCOMPARE(unquarantine, -1);
        }
        if (archiveName.endsWith(QLatin1String(".DMG"))) {
            QVERIFY(place.called(QStringLiteral("hdiutil attach ") + prepared.archive));
            QVERIFY(place.called(QStringLiteral("hdiutil detach")));
        }
    }

    // The target and the archive's name reach the tools unchanged, quotes
    // and spaces included.
    void quotesInPaths() {
        // The folder's name has a single quote, double quotes, spaces and a command substitution.
        // If any shell read the path again as code, it would break at a quote or run the touch.
        InstallPlace place(QStringLiteral("O'Neil \"Apps\" $(touch x)"));
        QVERIFY(place.isValid());
        const QByteArray archive = zipArchive(QStringLiteral("Zelvo Waiter.app"), QStringLiteral("new"),
                                              QStringLiteral("ABCDE12345"));
        const Prepared prepared = prepare(place, archive, QStringLiteral("zelvo_waiter_update_1_it's.zip"),
                                          place.bundle());
        const Run run = runScript(place, prepared);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(place.installedVersion(), QStringLiteral("new"));
        // A file "x" would mean that the substitution was run. Bash inherits the test's working
        // folder, so that one is searched as well as the root.
        QVERIFY(!QFile::exists(QDir(place.root()).filePath(QStringLiteral("x"))));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
    }

    // Each row breaks one rule for the target: an absolute path, the .app ending, no "..", not
    // empty. The dot-dot row is otherwise a proper bundle path, so only the ".." can be the cause.
    void refusedTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("relative") << "Zelvo Waiter.app";
        QTest::newRow("not a bundle") << "/tmp/zelvo-target";
        QTest::newRow("dot-dot") << "/tmp/../tmp/Zelvo Waiter.app";
        QTest::newRow("empty") << "";
    }
    void refusedTargets() {
        QFETCH(QString, target);
        InstallPlace place;
        QVERIFY(place.isValid());
        const QByteArray archive = zipArchive(QStringLiteral("Zelvo Waiter.app"), QStringLiteral("new"),
                                              QStringLiteral("ABCDE12345"));
        const Prepared prepared = prepare(place, archive, QStringLiteral("a.zip"), target);
        const Run run = runScript(place, prepared);
        // 2 sets a refused target apart from an update that failed, which ends with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.log.contains(QStringLiteral("ERROR")));
        // No tool at all has run, so the refusal comes before unpacking, and the app is not
        // reopened either.
        QVERIFY(place.calls().isEmpty());
        QCOMPARE(place.installedVersion(), QStringLiteral("old"));
    }

    // Nothing is touched while the app still runs; once it has quit, the
    // update goes in.
    void waitsForTheApp() {
        InstallPlace place;
        QVERIFY(place.isValid());
        QProcess app;
        app.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        QVERIFY(app.waitForStarted());
        const QByteArray archive = zipArchive(QStringLiteral("Zelvo Waiter.app"), QStringLiteral("new"),
                                              QStringLiteral("ABCDE12345"));
        // Passes the id of the live process in place of the default one that has ended.
        const Prepared prepared = prepare(place, archive, QStringLiteral("a.zip"), place.bundle(), app.processId());
        QProcess script;
        startScript(script, place, prepared);
        QVERIFY(script.waitForStarted());
        const QString log = place.tempFolder() + QStringLiteral("/zelvo_waiter_macos_updater.log");
        // Once the log has text the script is under way. Without this wait the next two checks
        // could pass merely because bash had not begun.
        QTRY_VERIFY(QFile::exists(log) && QFile(log).size() > 0);
        QVERIFY(place.calls().isEmpty());
        QCOMPARE(place.installedVersion(), QStringLiteral("old"));
        app.kill();
        // Reaps the killed process. Until then it would be a zombie, whose id still answers a
        // `kill -0`, and the script would go on waiting.
        QVERIFY(app.waitForFinished());
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        QCOMPARE(place.installedVersion(), QStringLiteral("new"));
    }
};

QTEST_MAIN(TestInstallScript)
#include "tst_installscript.moc"
