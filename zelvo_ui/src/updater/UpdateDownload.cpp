/*
 * Streams one archive to disk in a single coroutine loop that reads a slice, hashes it, writes it
 * and reports it. The loop first waits for the response headers and checks them, then drains the
 * reply, and sleeps only when nothing is left to read. Signals of the reply merely wake the loop,
 * which then looks at the reply's state itself. Failures met on the way end in one text, and the
 * cleanup after the loop is shared by success and failure.
 */
#include "UpdateDownload.h"

#include "Sha256Stream.h"
#include "UpdaterLog.h"
#include "OneShotResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The time budget is checked between slices, so one turn can overrun it by the work of a single
// slice.
constexpr qint64 kSliceBytes = 256 * 1024;
// Qt stops reading the socket once this much waits unread: the network
// never runs ahead of the disk and the hash by more than this.
constexpr qint64 kReadBufferBytes = 4 * 1024 * 1024;
// The work done in one turn of the event loop before it is handed back.
constexpr qint64 kTurnBudgetNanos = 4'000'000;

// Resumes on a later turn of the event loop, after what is already queued
// (input, paints, the network's own notifications).
QCoro::Task<> yieldToEventLoop() {
    OneShotResult<bool> turn;
    QTimer::singleShot(0, QCoreApplication::instance(), [turn] { turn.settle(true); });
    co_await turn;
}

// Rounds up to whole seconds, with 1 as the least: 1500 ms gives (1500 + 999) / 1000 = 2.
QString stallText(std::chrono::milliseconds stall) {
    const qint64 seconds = qMax<qint64>(1, (stall.count() + 999) / 1000);
    return QStringLiteral("aucune donnée reçue depuis %1 s.").arg(seconds);
}

} // namespace

QCoro::Task<UpdateDownloadResult> downloadUpdateArchive(QNetworkAccessManager *manager,
                                                       UpdateDownloadRequest request) {
    UpdateDownloadResult result;
    if (!manager || !request.url.isValid() || request.filePath.isEmpty()) {
        result.error = QStringLiteral("adresse de téléchargement invalide.");
        co_return result;
    }

    QNetworkRequest netRequest(request.url);
    // Redirects are not followed: a 302 arrives here as the final answer and fails the status
    // check below as "Code HTTP 302".
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(netRequest);
    reply->setReadBufferSize(kReadBufferBytes);
    QPointer<QNetworkReply> guard(reply);

    // The reply's news wakes the one wait in progress; a fresh result is put
    // in place before each wait.
    auto news = std::make_shared<OneShotResult<bool>>();
    // The lambda shares ownership of the result, because the reply can still emit after the
    // coroutine has returned, at the latest destroyed() once deleteLater() has run.
    auto wake = [news] { news->settle(true); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wake);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, wake);
    QObject::connect(reply, &QNetworkReply::finished, reply, wake);
    // A reply deleted with its manager never emits finished.
    QObject::connect(reply, &QObject::destroyed, wake);

    auto stalled = std::make_shared<bool>(false);
    auto *stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(request.stallTimeout);
    QObject::connect(stall, &QTimer::timeout, reply, [stalled, guard] {
        *stalled = true;
        // Aborting finishes the reply, which wakes the loop; the flag set before it tells a stall
        // from other network errors.
        if (guard) guard->abort();
    });
    stall->start();

    QFile file(request.filePath);
    bool headersPassed = false;
    std::optional<qint64> total;
    Sha256Stream hash;
    QByteArray buffer(kSliceBytes, Qt::Uninitialized);
    QString failure;

    for (;;) {
        if (!guard) {
            failure = QStringLiteral("téléchargement interrompu.");
            break;
        }
        if (!headersPassed) {
            const QVariant status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                if (status.toInt() != 200) {
                    failure = QStringLiteral("Code HTTP %1").arg(status.toInt());
                    break;
                }
                // A server's error page is no archive.
                if (QString::fromLatin1(guard->rawHeader("content-type")).toLower().contains("text/html"_L1)) {
                    failure = QStringLiteral("Fichier de mise à jour introuvable sur le serveur.");
                    break;
                }
                const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
                if (length.isValid() && length.toLongLong() > 0) total = length.toLongLong();
                // NewOnly refuses a path that already exists, so a file that was there before is
                // never overwritten.
                if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                    failure = file.errorString();
                    break;
                }
                headersPassed = true;
                // The body gets a full stall interval of its own, whatever time the headers took.
                stall->start();
            } else if (guard->isFinished()) {
                failure = *stalled ? stallText(request.stallTimeout) : guard->errorString();
                break;
            }
        }
        if (headersPassed) {
            QElapsedTimer turn;
            turn.start();
            // The reply is checked again on each pass because onBytes runs foreign code that may
            // have destroyed it.
            while (guard && guard->bytesAvailable() > 0 && turn.nsecsElapsed() < kTurnBudgetNanos) {
                const qint64 count = guard->read(buffer.data(), buffer.size());
                if (count <= 0) break;
                hash.addData(QByteArrayView(buffer.constData(), count));
                if (file.write(buffer.constData(), count) != count) {
                    failure = file.errorString();
                    break;
                }
                result.bytes += count;
                stall->start();
                if (request.onBytes) request.onBytes(result.bytes, total);
            }
            if (!failure.isEmpty()) break;
            // Back to the check at the loop's top, which sets the failure text for a reply that is
            // gone.
            if (!guard) continue;
            if (guard->bytesAvailable() > 0) {
                co_await yieldToEventLoop();
                continue;
            }
            if (guard->isFinished()) break;
        }
        *news = OneShotResult<bool>();
        // Nothing suspends between the checks above and this wait, so news from a later turn of
        // the event loop settles the fresh result and is not missed.
        OneShotResult<bool> next = *news;
        co_await next;
    }

    // Without a failure the loop ends only through the isFinished() break, so the reply still
    // exists here. The stall is tested first because abort() leaves an error text of its own. If
    // 1000 bytes were announced and 900 came, the size test fails the download; with no announced
    // size it is skipped.
    if (failure.isEmpty()) {
        if (*stalled) {
            failure = stallText(request.stallTimeout);
        } else if (guard->error() != QNetworkReply::NoError) {
            failure = guard->errorString();
        } else if (total && result.bytes != *total) {
            failure = QStringLiteral("téléchargement incomplet (%1 octets sur %2).").arg(result.bytes).arg(*total);
        } else if (!file.flush()) {
            failure = file.errorString();
        }
    }
    // Noted before close(), so that the removal below touches only a file this call created, not
    // one that made open() fail.
    const bool created = file.isOpen();
    file.close();
    if (guard) {
        stall->stop();
        // A refused status or a failed write leaves the loop while the reply is still running.
        if (!guard->isFinished()) guard->abort();
        guard->deleteLater();
    }
    if (!failure.isEmpty()) {
        if (created) QFile::remove(request.filePath);
        qCDebug(lcZelvoUpdater).noquote() << "download failed:" << failure;
        result.error = failure;
        result.bytes = 0;
        co_return result;
    }
    result.ok = true;
    result.sha256 = hash.hexDigest();
    co_return result;
}
