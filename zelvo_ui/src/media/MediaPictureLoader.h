#pragma once

#include "KioskMediaSurface.h"
#include "MediaPictureAccess.h"

#include <QByteArray>
#include <QCache>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

class QTimer;
class QWidget;

// What a view gets for one picture.
struct MediaPicture {
    enum class State {
        ready,   // `pixmap` holds it
        loading, // on its way; the requester is repainted when it is there
        failed,  // nothing to show: the view draws its fallback
    };
    State state = State::failed;
    // Cover-fitted to the device size asked for; null unless ready.
    QPixmap pixmap;

    bool isReady() const { return state == State::ready; }
};

// Loads, decodes and keeps the pictures of media paths for every view of the
// application (one shared instance), so that paint-only cards can ask for a
// picture on every paint.
//
// Nothing is read or decoded inside a paint: a lookup answers from memory and
// queues what is missing. The queue is worked one picture per turn of the
// event loop, on the UI thread (the app has no worker threads), and downloads
// run on the loader's own picture access. Every way a picture can fail ends
// in `failed`; a failure is remembered, so a broken picture is not tried again
// on each paint: a local file is tried again once it changes, an address
// after a pause, a missing asset never.
class MediaPictureLoader : public QObject {
    Q_OBJECT
public:
    // Larger sources are neither read nor downloaded: a dish photo weighs a
    // few hundred KiB, and a view must not fill the memory with a huge file
    // or an endless answer.
    static constexpr qint64 maxSourceBytes = 16LL * 1024 * 1024;
    // What one decode may allocate (MB): a small file can declare a huge
    // pixel size.
    static constexpr int decodeAllocationLimitMb = 128;
    // The whole download, however slowly the bytes come.
    static constexpr std::chrono::milliseconds downloadDeadline{15000};
    // How long a failed address is left alone before it is tried again.
    static constexpr std::chrono::milliseconds networkRetryAfter{60000};

    // The application's loader, made on first use and owned by the
    // application object. Needs a QGuiApplication.
    static MediaPictureLoader *shared();

    explicit MediaPictureLoader(QObject *parent = nullptr);
    ~MediaPictureLoader() override;

    // The master whose own addresses get the device headers and the lease
    // (the client's mediaOrigin); left unset, every picture is fetched bare.
    void setMasterOrigin(MediaPictureAccess::MasterOrigin origin) { _access->setMasterOrigin(std::move(origin)); }

    // The picture of an effective media path (KioskMediaSurface::effectivePath)
    // at `deviceSize` pixels. When it is not in memory yet, it is queued and
    // `requester` (if any) gets update() once it is there or has failed. A
    // local file is checked on every lookup: once it is gone, the answer is
    // `failed`; once it changed, the old picture is given until the new one
    // is decoded. A size too large to be kept in memory gives `failed`.
    MediaPicture lookup(const QString &effectivePath, QSize deviceSize, QWidget *requester = nullptr);

    // Decodes `bytes` (bounded by decodeAllocationLimitMb, decoded at a
    // reduced size when the format allows) and fits the image to cover
    // `target`, centred. A null image when the bytes are no picture.
    static QImage decodeCover(const QByteArray &bytes, QSize target);

private:
    // A local file as it was when read: a change tells a new picture.
    struct FileStamp {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct CachedPicture {
        QPixmap pixmap;
        FileStamp stamp;
    };
    struct Failure {
        MediaSource::Kind kind = MediaSource::Kind::none;
        FileStamp stamp;
        QElapsedTimer since;
    };
    struct Job {
        QString key;
        QString path;
        MediaSource source;
        QSize size;
        FileStamp stamp;
        QByteArray downloaded;
    };

    bool _mayRetry(const Failure &failure, const FileStamp &stamp) const;
    void _start(Job job);
    void _enqueue(Job job);
    void _processNext();
    QCoro::Task<> _download(QString address);
    void _downloaded(const QString &address, std::optional<QByteArray> body);
    void _finish(const Job &job, const QImage &image);

    MediaPictureAccess *_access = nullptr;
    QTimer *_turn = nullptr;
    // Decoded pictures by path and size; cost in KiB.
    QCache<QString, CachedPicture> _pictures;
    // Downloaded bodies by address, for the same picture at another size; cost in KiB.
    QCache<QString, QByteArray> _bodies;
    // By effective path: a picture that fails does so at every size.
    QCache<QString, Failure> _failures;
    // Requesters waiting for a picture, by path and size; a key here is queued or downloading.
    QHash<QString, QList<QPointer<QWidget>>> _waiting;
    // Decodes waiting for the body of an address under way.
    QHash<QString, QList<Job>> _downloadsUnderWay;
    QList<Job> _queue;
};
