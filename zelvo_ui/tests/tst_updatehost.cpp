// The update host, pill and dialog through their widgets, offscreen, with
// the updater on the local server: when the pill shows, what it and the
// dialog offer, and the install button's whole run with the restart stubbed.
#include "UpdaterFixture.h"
#include "ZelvoDesktopUpdateDialog.h"
#include "ZelvoDesktopUpdateHost.h"
#include "ZelvoDesktopUpdatePill.h"
#include "ZelvoOverlayHost.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace updatetest;
using Answer = FakeUpdateServer::Answer;

namespace {

// A window whose page 0 is a plain screen inside the update host.
struct HostWindow {
    QWidget window;
    ZelvoOverlayHost *overlay = nullptr;
    // The overlay is a child of the window and goes with it. Both pointers stay null until the
    // constructor body has run.
    ZelvoDesktopUpdateHost *host = nullptr;

    // The updater is only borrowed and has to outlive this window, so the tests declare their
    // fixture first and the HostWindow after it: locals are destroyed in reverse order.
    explicit HostWindow(ZelvoDesktopUpdater *updater) {
        window.resize(1024, 720);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        overlay = new ZelvoOverlayHost(&window);
        layout->addWidget(overlay);
        ZelvoPalette::setActiveTheme(&window, ZelvoPalette::lightTheme());
        auto *screen = new QLabel(QStringLiteral("Écran"));
        screen->setObjectName(QStringLiteral("test_screen"));
        host = new ZelvoDesktopUpdateHost(updater, screen);
        overlay->setRootPage(host);
        window.show();
    }

    // The lookups below search again on each call and keep no pointer. A widget that is not there
    // gives null, which is how the tests check that something is absent.
    QWidget *key(const QString &name) const { return uitest::byKey(&window, name); }
    ZelvoDesktopUpdatePill *pill() const { return uitest::byKey<ZelvoDesktopUpdatePill>(&window, QStringLiteral("zelvo_desktop_update_pill")); }
    ZelvoDesktopUpdateDialog *dialog() const {
        return uitest::byKey<ZelvoDesktopUpdateDialog>(&window, QStringLiteral("zelvo_desktop_update_dialog"));
    }
    // A missing label reads as empty text, so a QTRY_COMPARE can go on polling while the label
    // does not exist yet.
    QString text(const QString &name) const {
        auto *label = uitest::byKey<QLabel>(&window, name);
        return label ? label->text() : QString();
    }
    void tap(const QString &name) const {
        // Tapping an absent widget does nothing and reports nothing; the caller has to check the
        // effect of the tap.
        if (QWidget *w = key(name)) QTest::mouseClick(w, Qt::LeftButton);
    }
    // The scrim around the dialog (its modal frame).
    QWidget *scrim() const {
        // Climbs from the dialog to the ancestor that sits directly in the overlay. Gives null
        // when no dialog is open.
        QWidget *w = dialog();
        while (w && w->parentWidget() != overlay) w = w->parentWidget();
        return w;
    }
    void openDialog() const {
        // The pill's widget is larger than its drawn shape by a shadow margin on each side, so the
        // click goes 40 pixels in from the left and half way down, not to a corner.
        if (ZelvoDesktopUpdatePill *p = pill()) QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(40, p->height() / 2));
    }
    // Opens the dialog from the pill and taps its install button.
    bool startInstall() const {
        openDialog();
        // The dialog may take a few turns of the event loop to appear, so wait for it before
        // looking for its button. True means that the tap was sent, not that the installation
        // began.
        if (!QTest::qWaitFor([this] { return dialog() != nullptr; })) return false;
        tap(QStringLiteral("zelvo_desktop_update_install_btn"));
        return true;
    }
};

} // namespace

// Each test takes the same path: the fixture sets what the local server offers, check() makes the
// updater read it, and the HostWindow shows the result. Whether the window is made before or after
// the check makes no difference to the pill, and both orders are used. Tests that need to look at
// a download half way hold the archive on the server before they tap the install button, and
// release it with resumeStalled().
class TestUpdateHost : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, when its window and fixture are already gone, so that their
    // late events do not spill into the next test.
    void cleanup() { uitest::drainEvents(); }

    void pillFollowsTheOffer() {
        UpdaterFixture f;
        f.make(f.options());
        HostWindow w(f.updater.get());
        QVERIFY(w.key(QStringLiteral("test_screen")));
        // No check has been made yet, so there is no offer to show.
        QVERIFY(!w.pill());

        f.offer();
        QVERIFY(f.check());
        ZelvoDesktopUpdatePill *pill = w.pill();
        QVERIFY(pill);
        QCOMPARE(pill->text(), QStringLiteral("Mise à jour v2.2.0 · Mettre à jour & Redémarrer"));
        QCOMPARE(pill->geometry().topLeft() + QPoint(ZelvoDesktopUpdatePill::shadowMargin,
                                                     ZelvoDesktopUpdatePill::shadowMargin),
                 QPoint(12, 8));
        // The touch height of 44 is asked of the drawn shape, so the shadow above and below is
        // added on top of it.
        QVERIFY(pill->height() >= 44 + 2 * ZelvoDesktopUpdatePill::shadowMargin);
        QVERIFY(w.key(QStringLiteral("zelvo_desktop_update_dismiss")));

        // The cross hides it for this offer only.
        w.tap(QStringLiteral("zelvo_desktop_update_dismiss"));
        QVERIFY(!w.pill());
        // The same offer found once more stays hidden.
        QVERIFY(f.check());
        QVERIFY(!w.pill());
        // Only the build differs from the offer that was dismissed, and that is enough to make it
        // a new one.
        f.offer({.build = 92});
        QVERIFY(f.check());
        QVERIFY(w.pill());

        // A check that finds nothing newer takes it away.
        f.offer({.version = QStringLiteral("2.1.5"), .build = 88});
        // 2.1.5 build 88 is the running version itself, so check() returns false.
        QVERIFY(!f.check());
        QVERIFY(!w.pill());
    }

    // A narrow window: the pill keeps to the left half, its text shortened,
    // so that what the screen has at the top right stays within reach.
    void narrowWindow() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer({.mandatory = true});
        QVERIFY(f.check());
        HostWindow w(f.updater.get());
        QVERIFY(w.pill());
        // The width in the 1024 pixel window, kept for comparison after the resize.
        const int wide = w.pill()->width();
        w.window.resize(390, 640);
        QTRY_VERIFY(w.pill()->width() < wide);
        // The right edge without its shadow: at most 195 of the 390 pixels.
        QVERIFY(w.pill()->geometry().right() - ZelvoDesktopUpdatePill::shadowMargin <= 390 / 2);
    }

    void dialogShowsTheOffer() {
        UpdaterFixture f;
        f.make(f.options());
        // The markup in the title and the blanks around the second change are there on purpose:
        // both must reach the screen exactly as sent.
        f.offer({.title = QStringLiteral("<b>Nouveautés</b> de printemps"),
                 .changelog = {QStringLiteral("Plan de salle plus rapide"), QStringLiteral("  Tickets groupés  ")}});
        QVERIFY(f.check());
        HostWindow w(f.updater.get());
        w.openDialog();
        QTRY_VERIFY(w.dialog());
        QCOMPARE(w.overlay->layerCount(), 1);
        // The dialog's scrim covers the pill.
        ZelvoDesktopUpdatePill *pill = w.host->pill();
        // childAt() finds the topmost visible child at the pill's centre. It must be neither the
        // pill nor something inside it, or the pill could still be clicked behind the dialog.
        const QPoint onPill = pill->mapTo(w.overlay, pill->rect().center());
        QVERIFY(!pill->isAncestorOf(w.overlay->childAt(onPill)) && w.overlay->childAt(onPill) != pill);
        QCOMPARE(w.text(QStringLiteral("zelvo_desktop_update_title")), QStringLiteral("Zelvo Waiter v2.2.0"));
        QCOMPARE(w.text(QStringLiteral("zelvo_desktop_update_current_version")),
                 QStringLiteral("Version actuelle : v2.1.5 (Build 88)"));
        QCOMPARE(w.text(QStringLiteral("zelvo_desktop_update_offer_title")),
                 QStringLiteral("<b>Nouveautés</b> de printemps"));
        // Checked apart from the text, since text() returns the same string whether or not the
        // label renders the tags. Left to guess the format, a QLabel would show this title in
        // bold.
        QCOMPARE(uitest::byKey<QLabel>(&w.window, QStringLiteral("zelvo_desktop_update_offer_title"))->textFormat(),
                 Qt::PlainText);
        // The lines are numbered from 0, so this is the second one.
        QCOMPARE(w.text(QStringLiteral("zelvo_desktop_update_change_1")), QStringLiteral("  Tickets groupés  "));
        QVERIFY(!w.key(QStringLiteral("zelvo_desktop_update_progress")));
        QVERIFY(w.dialog()->width() <= 460);
        auto *install = uitest::byKey<QAbstractButton>(&w.window, QStringLiteral("zelvo_desktop_update_install_btn"));
        QVERIFY(install && install->isEnabled());
        QCOMPARE(install->text(), QStringLiteral("Installer & Redémarrer"));

        w.tap(QStringLiteral("zelvo_desktop_update_later_btn"));
        QTRY_VERIFY(!w.dialog());
        // "Later" only closes the dialog. Unlike the pill's cross, it does not dismiss the offer.
        QVERIFY(w.pill());
    }

    // A mandatory offer leaves only the install button.
    void mandatoryOffer() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer({.mandatory = true});
        QVERIFY(f.check());
        HostWindow w(f.updater.get());
        QVERIFY(w.pill());
        QVERIFY(!w.key(QStringLiteral("zelvo_desktop_update_dismiss")));
        w.openDialog();
        QTRY_VERIFY(w.dialog());
        QVERIFY(!w.key(QStringLiteral("zelvo_desktop_update_later_btn")));
        QVERIFY(w.key(QStringLiteral("zelvo_desktop_update_install_btn")));
        // The two usual ways out of a dialog, Escape and a click beside it, are tried one after
        // the other.
        QTest::keyClick(w.dialog(), Qt::Key_Escape);
        QWidget *scrim = w.scrim();
        QVERIFY(scrim);
        // A point in the corner of the scrim, well clear of the dialog, which is at most 460
        // pixels wide in a window of 1024.
        QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(2, 2));
        // Closing may take some turns of the event loop. Without draining them first, the dialog
        // would still be found even if it was on its way out.
        uitest::drainEvents();
        QVERIFY(w.dialog());
        QCOMPARE(w.overlay->layerCount(), 1);
    }

    // The install button's run, with a restart that cannot start: the
    // progress shows, then the reason in red, and the button is back.
    void installThatCannotRestart() {
        UpdaterFixture f;
        int quits = 0;
        f.make(f.countingQuits(quits, false));
        f.offer();
        QVERIFY(f.check());
        // The server stops half way through the archive, so the checks below see a download that
        // is surely still running. This has to be set before the install tap.
        f.holdArchive(f.archive.size() / 2);
        HostWindow w(f.updater.get());
        QVERIFY(w.startInstall());

        auto *install = uitest::byKey<QAbstractButton>(&w.window, QStringLiteral("zelvo_desktop_update_install_btn"));
        // Checked without waiting: the button is disabled by the tap itself, which leaves no gap
        // for a second one.
        QVERIFY(!install->isEnabled());
        QCOMPARE(install->text(), QStringLiteral("Installation…"));
        QVERIFY(!w.key(QStringLiteral("zelvo_desktop_update_later_btn")));
        auto *bar = uitest::byKey<QProgressBar>(&w.window, QStringLiteral("zelvo_desktop_update_progress"));
        QVERIFY(bar);
        QTRY_VERIFY(w.text(QStringLiteral("zelvo_desktop_update_message")).startsWith(QStringLiteral("Téléchargement : ")));
        // A maximum above 0 means that the size is known, so the bar shows a real share and not
        // the busy animation.
        QVERIFY(bar->maximum() > 0 && bar->value() > 0);
        // A second tap starts nothing.
        QTest::mouseClick(install, Qt::LeftButton);
        f.server.resumeStalled();

        QTRY_COMPARE(w.text(QStringLiteral("zelvo_desktop_update_message")),
                     QStringLiteral("Impossible de lancer l'installation de la mise à jour."));
        QCOMPARE(w.dialog()->state().isError, true);
        auto *message = uitest::byKey<QLabel>(&w.window, QStringLiteral("zelvo_desktop_update_message"));
        QCOMPARE(message->palette().color(QPalette::WindowText), QColor(0xFFDC2626));
        // This is the pointer taken before the run: the dialog keeps its button and switches it
        // back on, so the user can try again.
        QVERIFY(install->isEnabled());
        QVERIFY(w.key(QStringLiteral("zelvo_desktop_update_later_btn")));
        QVERIFY(!w.key(QStringLiteral("zelvo_desktop_update_progress")));
        // A restart that could not be launched must leave the app running.
        QCOMPARE(quits, 0);
        // One request in all, which also proves that the second tap did not start another
        // download.
        QCOMPARE(f.server.requestCount(kArchivePath), 1);
    }

    void failedDigestInRed() {
        UpdaterFixture f;
        f.make(f.options());
        // Well formed but not the archive's digest, and asGiven hands it on as it stands. The run
        // therefore gets through the download and fails at the verification.
        f.offer({.sha256 = QString(64, u'0')}, UpdaterFixture::Digest::asGiven);
        QVERIFY(f.check());
        HostWindow w(f.updater.get());
        QVERIFY(w.startInstall());
        QTRY_COMPARE(w.text(QStringLiteral("zelvo_desktop_update_message")),
                     QStringLiteral("Échec de vérification d'intégrité (SHA-256 invalide)."));
        QVERIFY(w.dialog()->state().isError);
        // After a failed verification the user can start again from the same dialog.
        QVERIFY(uitest::byKey<QAbstractButton>(&w.window, QStringLiteral("zelvo_desktop_update_install_btn"))->isEnabled());
    }

    // Without a size the bar runs without a value and the text stays.
    void unknownSizeKeepsTheFirstText() {
        UpdaterFixture f;
        f.make(f.options());
        f.offer();
        QVERIFY(f.check());
        f.holdArchive(f.archive.size() / 2, false);
        HostWindow w(f.updater.get());
        QVERIFY(w.startInstall());
        // No share can be worked out without a total, and the updater then reports exactly 0.5.
        // Waiting for that value shows that the download is under way.
        QTRY_VERIFY(f.updater->progress() == 0.5);
        auto *bar = uitest::byKey<QProgressBar>(&w.window, QStringLiteral("zelvo_desktop_update_progress"));
        QVERIFY(bar);
        // A QProgressBar whose minimum and maximum are both 0 shows its busy animation.
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(w.text(QStringLiteral("zelvo_desktop_update_message")),
                 QStringLiteral("Téléchargement de la mise à jour…"));
        f.server.resumeStalled();
        // Let the download finish before the window and the fixture are torn down.
        QTRY_VERIFY(f.updater->downloadedPath());
    }

    // Closed during the download: the download finishes, no restart
    // follows; opened again, the dialog joins the same download.
    void closedAndReopenedDuringADownload() {
        UpdaterFixture f;
        int quits = 0;
        f.make(f.countingQuits(quits, false));
        f.offer();
        QVERIFY(f.check());
        f.holdArchive(f.archive.size() / 2);
        HostWindow w(f.updater.get());
        QVERIFY(w.startInstall());
        QTRY_VERIFY(f.updater->progress() > 0);
        // Escape closes the dialog in the middle of a run, as this offer is not mandatory.
        QTest::keyClick(w.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!w.dialog());
        // The download belongs to the updater, not to the dialog that started it.
        QVERIFY(f.updater->isDownloading());
        // Lets the closed dialog finish going away, so that the lookup below can only find the new
        // one.
        uitest::drainEvents();

        w.openDialog();
        QTRY_VERIFY(w.dialog());
        w.tap(QStringLiteral("zelvo_desktop_update_install_btn"));
        f.server.resumeStalled();
        // The second dialog gets the outcome of a download that the first one started, restart
        // attempt included.
        QTRY_COMPARE(w.text(QStringLiteral("zelvo_desktop_update_message")),
                     QStringLiteral("Impossible de lancer l'installation de la mise à jour."));
        QCOMPARE(f.server.requestCount(kArchivePath), 1);
        QCOMPARE(quits, 0);
    }

    // The whole run from the install button to the restart.
    void installAndRestart() {
        UpdaterFixture f;
        StandInApp app;
        f.make(f.quittingApp(app));
        f.offer();
        QVERIFY(f.check());
        HostWindow w(f.updater.get());
        QVERIFY(w.startInstall());
        QTRY_COMPARE(w.text(QStringLiteral("zelvo_desktop_update_message")),
                     QStringLiteral("Installation & redémarrage automatique…"));
        QCOMPARE(w.dialog()->state().installing, true);
        // Both have to hold: the new version is in place and that same bundle was opened. The
        // limit is raised to 20 seconds, as QTRY_VERIFY would give up after 5.
        QTRY_VERIFY_WITH_TIMEOUT(f.place.installedVersion() == QLatin1String("new") &&
                                     f.place.called(QStringLiteral("open ") + f.place.bundle()),
                                 20000);
        // The downloaded archive's folder must be gone once the update is in place.
        QTRY_VERIFY(f.archiveFolders().isEmpty());
    }
};

QTEST_MAIN(TestUpdateHost)
#include "tst_updatehost.moc"
