// The updater's download of a 256 MiB archive from a local server (in a
// thread of its own), hashed as it arrives: the longest the UI thread's
// event loop went without a turn, and the throughput beside sha256sum on the
// same file, in alternate rounds. Run it pinned to a few CPUs:
//
//     taskset -c 2-4 build/bench/bench/bench_update_download
#include "FakeUpdateServer.h"
#include "UpdateTestKit.h"
#include "ZelvoDesktopUpdater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// writeArchive writes this in whole 4 MiB blocks, 64 of them, so a size that is no multiple of 4
// MiB would come out rounded up. The MiB/s figures in main divide a literal 256 by the seconds and
// must change along with it.
constexpr qint64 kArchiveBytes = 256LL * 1024 * 1024;
// At least one round is needed, since median and max_element below read from the collected lists;
// an odd count gives median a true middle value.
constexpr int kRounds = 3;
const QString kManifestPath = QStringLiteral("/zelvo/pos/version.json");
const QString kArchivePath = QStringLiteral("/releases/Zelvo-Waiter-2.2.0.zip");

bool writeArchive(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so the digests and timings of different
    // runs compare like with like.
    QRandomGenerator generator(29);
    for (qint64 written = 0; written < kArchiveBytes; written += block.size()) {
        // fillRange counts 32-bit words, not bytes: 4 MiB / 4 = 1,048,576 words, which covers the
        // whole uninitialised block.
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block) != block.size()) return false;
    }
    return true;
}

// Bridges a coroutine to a plain event loop: the result is stored before quit(), so it is there
// once exec() returns. Both pointers must outlive the task; runToEnd keeps them as locals while it
// waits.
template <typename T> QCoro::Task<> storeResult(QCoro::Task<T> task, std::optional<T> *out, QEventLoop *loop) {
    *out = co_await task;
    loop->quit();
}

// A benchmark may spin its own loop until a task has ended.
template <typename T> T runToEnd(QCoro::Task<T> task) {
    std::optional<T> result;
    QEventLoop loop;
    auto runner = storeResult(std::move(task), &result, &loop);
    // A task that ended without suspending has already called quit() on a loop not yet running,
    // which does nothing; entering exec() then would wait for a quit that never comes.
    if (!result) loop.exec();
    return *result;
}

struct Round {
    double downloadSeconds = 0;
    double longestStallMs = 0;
    double sha256sumSeconds = 0;
    double qtHashSeconds = 0;
    QString digest;
    QString sha256sumDigest;
};

// Takes its list by value, so sorting leaves the caller's order alone. The list must not be empty,
// and an even count gives the upper middle: of 1, 2, 3, 4 it returns 3.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("archive.zip"));
    if (!work.isValid() || !writeArchive(source)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {source});
    sum.waitForFinished(-1);
    // sha256sum prints the digest, then the file name, so the first space-separated field is the
    // digest. It goes into the manifest and is what each round's hashes are compared with.
    const QString digest = QString::fromLatin1(sum.readAllStandardOutput()).section(u' ', 0, 0);

    // The server's sockets live in their own thread: serving never takes
    // the UI thread's time.
    QThread serverThread;
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    serverThread.start();
    FakeUpdateServer *server = nullptr;
    // The functor runs in serverThread, so the server belongs to that thread. The blocking call
    // returns only once the pointer is set, which the lines below rely on.
    QMetaObject::invokeMethod(
        &serverContext, [&] { server = new FakeUpdateServer; }, Qt::BlockingQueuedConnection);
    // The server is deleted as its own thread finishes, not from the main thread.
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    server->serve(kArchivePath, FakeUpdateServer::Answer::file(source));
    server->serve(kManifestPath,
                  FakeUpdateServer::Answer::json(updatetest::manifest(
                      {.url = server->url(kArchivePath).toString(), .sha256 = digest})));

    QList<Round> rounds;
    for (int i = 0; i < kRounds; ++i) {
        Round round;
        // A new folder and a new updater in each round, so no round starts with the download of
        // the one before.
        QTemporaryDir folder;
        ZelvoDesktopUpdater::Options options;
        options.manifestUrl = server->url(kManifestPath);
        options.testRun = true;
        options.tempFolder = folder.path();
        options.masterOrigin = [origin = server->origin()] { return std::optional<QUrl>(origin); };
        ZelvoDesktopUpdater updater(options);
        if (!runToEnd(updater.checkForUpdates())) {
            std::fprintf(stderr, "no offer\n");
            return 1;
        }

        // The UI thread's heartbeat: the longest gap between two turns.
        QElapsedTimer beat;
        qint64 longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        // Each tick measures the time since the previous one. A UI thread held up by the download
        // delivers its tick late, and that gap becomes the longest.
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, beat.nsecsElapsed());
            beat.restart();
        });
        int progressCalls = 0;
        QElapsedTimer clock;
        clock.start();
        // Started before the heartbeat, so that the first tick has a valid start to measure from.
        beat.start();
        heartbeat.start();
        // runToEnd spins the event loop on this thread, which is what lets the heartbeat fire
        // during the download.
        const bool ok = runToEnd(updater.downloadUpdate([&](double) { ++progressCalls; }));
        round.downloadSeconds = double(clock.nsecsElapsed()) / 1e9;
        heartbeat.stop();
        // The timer's own 1 ms interval is taken off: a longest gap of 6.5 ms counts as a stall of
        // 5.5 ms.
        round.longestStallMs = double(longest) / 1e6 - 1.0;
        if (!ok) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(updater.statusMessage().value_or(QString())));
            return 1;
        }
        const QString downloaded = *updater.downloadedPath();

        QProcess side;
        // The measured time includes starting the process as well as reading and hashing the file.
        clock.restart();
        side.start(QStringLiteral("sha256sum"), {downloaded});
        side.waitForFinished(-1);
        round.sha256sumSeconds = double(clock.nsecsElapsed()) / 1e9;
        round.sha256sumDigest = QString::fromLatin1(side.readAllStandardOutput()).section(u' ', 0, 0);
        round.digest = digest;

        // Qt 6.4's own SHA-256 over the same file, for what it would cost.
        QFile again(downloaded);
        again.open(QIODevice::ReadOnly);
        clock.restart();
        QCryptographicHash qtHash(QCryptographicHash::Sha256);
        qtHash.addData(&again);
        // result() finishes the hash, so it is taken before the clock is read.
        const bool qtAgrees = QString::fromLatin1(qtHash.result().toHex()) == digest;
        round.qtHashSeconds = double(clock.nsecsElapsed()) / 1e9;

        std::printf("round %d: download + SHA-256 %.3f s (%.0f MiB/s, %d progress calls), sha256sum %.3f s "
                    "(%.0f MiB/s), QCryptographicHash %.3f s, longest UI stall %.2f ms, digests %s\n",
                    i + 1, round.downloadSeconds, 256 / round.downloadSeconds, progressCalls,
                    round.sha256sumSeconds, 256 / round.sha256sumSeconds, round.qtHashSeconds,
                    round.longestStallMs, round.sha256sumDigest == digest && qtAgrees ? "equal" : "DIFFERENT");
        rounds << round;
    }
    // The thread must have ended before serverThread goes out of scope, since destroying a running
    // QThread aborts the program.
    serverThread.quit();
    serverThread.wait();

    QList<double> download, reference, qtHashes, stalls;
    for (const Round &r : std::as_const(rounds)) {
        // Seconds become MiB/s: a download of 0.5 s gives 512.
        download << 256 / r.downloadSeconds;
        reference << 256 / r.sha256sumSeconds;
        qtHashes << 256 / r.qtHashSeconds;
        stalls << r.longestStallMs;
    }
    // A ratio of two medians, not the median of each round's ratio: 450 against 500 MiB/s gives
    // 0.90.
    const double ratio = median(download) / median(reference);
    const double worstStall = *std::max_element(stalls.cbegin(), stalls.cend());
    std::printf("\n| figure | value | target |\n| --- | --- | --- |\n");
    std::printf("| download + SHA-256, median | %.0f MiB/s | |\n", median(download));
    std::printf("| sha256sum on the same file, median | %.0f MiB/s | |\n", median(reference));
    std::printf("| QCryptographicHash on the same file, median | %.0f MiB/s | |\n", median(qtHashes));
    std::printf("| throughput / sha256sum | %.2f x | >= 0.90 x |\n", ratio);
    std::printf("| longest UI thread stall, worst round | %.2f ms | <= 16 ms |\n", worstStall);
    return 0;
}
