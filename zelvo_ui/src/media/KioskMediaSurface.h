#pragma once

#include "MediaPathResolver.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

// Where the picture of a media path comes from.
struct MediaSource {
    enum class Kind {
        none,      // nothing to load: the view shows its fallback
        appAsset,  // one of the app's own resources
        network,   // an http(s) address
        localFile, // a file on this device
    };
    Kind kind = Kind::none;
    // ":/assets/<rest>", the address, or the file-system path; empty for none.
    QString location;

    bool operator==(const MediaSource &) const = default;
};

// The rules that turn a media path of the master into something a view can
// load: the resolver first, then the kind of source. Pictures are always
// fitted to cover their box, centred; MediaPictureLoader loads them.
class KioskMediaSurface {
public:
    KioskMediaSurface() = delete;

    // The path trimmed, then handed to `resolver`: none (or no resolver) keeps
    // the trimmed path, any other answer is trimmed and used. A blank path
    // gives the empty text without asking the resolver.
    static QString effectivePath(const QString &path, const MediaPathResolver &resolver);

    // What an effective path points at. Checked at once, on the spot: an app
    // asset that is not among the resources, a file that does not exist, an
    // address or "file://" URI that does not parse all give none.
    static MediaSource classify(const QString &effectivePath);

    // The size `source` takes when scaled, proportions kept, to cover `target`.
    static QSize coverSize(QSize source, QSize target);
    // The centred part of a picture of size `source` that has the proportions
    // of `box`: what a cover fit shows of it.
    static QRectF coverSourceRect(QSizeF source, QSizeF box);
};
