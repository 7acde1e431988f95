#pragma once

// An updater whose manifest, archive and install place are local: the
// update server on 127.0.0.1 (the master till's origin for the updater),
// an app bundle in a temporary folder, stand-ins for the macOS tools. A test
// run (no scheduled check) unless a test says otherwise.

#include "FakeUpdateServer.h"
#include "UiTestKit.h"
#include "UpdateTestKit.h"
#include "ZelvoDesktopUpdater.h"

#include <QDir>
#include <QString>
#include <QTest>

#include <memory>

namespace updatetest {

inline const QString kManifestPath = QStringLiteral("/zelvo/pos/version.json");
inline const QString kArchivePath = QStringLiteral("/releases/Zelvo-Waiter-2.2.0.zip");

struct UpdaterFixture {
    FakeUpdateServer server;
    InstallPlace place;
    QByteArray archive;
    std::unique_ptr<ZelvoDesktopUpdater> updater;

    // The running bundle declares this version and build in its Info.plist.
    explicit UpdaterFixture(const QString &plistVersion = QStringLiteral("2.1.5"), int plistBuild = 88)
        : place(QStringLiteral("Applications"), plistVersion, plistBuild) {}

    ZelvoDesktopUpdater::Options options() const {
        ZelvoDesktopUpdater::Options o;
        o.manifestUrl = server.url(kManifestPath);
        o.testRun = true;
        o.executablePath = place.executable();
        o.settingsFile = place.root() + QStringLiteral("/prefs.ini");
        o.tempFolder = place.tempFolder();
        o.masterOrigin = [origin = server.origin()] { return std::optional<QUrl>(origin); };
        o.tools = place.tools();
        o.quit = [] {};
        return o;
    }

    void make(ZelvoDesktopUpdater::Options o) { updater = std::make_unique<ZelvoDesktopUpdater>(std::move(o)); }

    enum class Digest { ofArchive, asGiven };

    // The archive served at kArchivePath and a manifest offering it (at that
    // address unless the offer names another), with the archive's digest
    // unless told to take the offer's as it is.
    void offer(ManifestOffer offer = {}, Digest digest = Digest::ofArchive) {
        if (archive.isEmpty()) {
            archive = zipArchive(QStringLiteral("Zelvo Waiter.app"), QStringLiteral("new"),
                                 QStringLiteral("ABCDE12345"));
        }
        if (offer.url.isEmpty()) offer.url = server.url(kArchivePath).toString();
        if (digest == Digest::ofArchive) offer.sha256 = sha256Hex(archive);
        server.serve(kArchivePath, FakeUpdateServer::Answer::bytes(archive));
        server.serve(kManifestPath, FakeUpdateServer::Answer::json(manifest(offer)));
    }

    // The archive's first `after` bytes, then nothing until resumeStalled().
    void holdArchive(qint64 after, bool sendLength = true) {
        FakeUpdateServer::Answer held = FakeUpdateServer::Answer::bytes(archive);
        held.stallAfter = after;
        held.sendLength = sendLength;
        server.serve(kArchivePath, held);
    }

    // Options whose quit is counted; with `scriptStarts` false the install
    // script's interpreter does not exist.
    ZelvoDesktopUpdater::Options countingQuits(int &quits, bool scriptStarts = true) const {
        ZelvoDesktopUpdater::Options o = options();
        if (!scriptStarts) o.tools.bash = QStringLiteral("/nonexistent/bash");
        o.quit = [&quits] { ++quits; };
        return o;
    }

    // Options whose quit ends `app`, the process the install script waits for.
    ZelvoDesktopUpdater::Options quittingApp(StandInApp &app) const {
        ZelvoDesktopUpdater::Options o = options();
        o.processId = app.pid();
        o.quit = [&app] { app.end(); };
        return o;
    }

    std::optional<ZelvoDesktopUpdateInfo> check() {
        auto run = uitest::start(updater->checkForUpdates());
        if (!QTest::qWaitFor([&] { return run.done(); }, 10000)) return std::nullopt;
        return run.value();
    }

    bool download(std::function<void(double)> onProgress = {}) {
        auto run = uitest::start(updater->downloadUpdate(std::move(onProgress)));
        if (!QTest::qWaitFor([&] { return run.done(); }, 20000)) return false;
        return run.value();
    }

    // The zelvo_waiter_update_* folders left in the temporary folder.
    QStringList archiveFolders() const {
        return QDir(place.tempFolder())
            .entryList({QStringLiteral("zelvo_waiter_update_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace updatetest
