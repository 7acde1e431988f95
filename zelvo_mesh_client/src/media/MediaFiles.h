#pragma once

#include "MediaPictureAccess.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QString>

#include <optional>

// The media cache's work on disk. Every read is guarded: a FIFO or a device
// opened for reading on the UI thread would block it, and a huge file would
// fill the memory, so only regular files within a size cap are ever read or
// handed to the views.
namespace mediafiles {

// isServableFile: MediaPictureAccess.h.
// The same, for files of the cache folder itself: a link placed there is not
// ours and is never followed.
bool isStoredFile(const QFileInfo &info, qint64 maxBytes);

// The bytes of a stored file, or none when it is not one (see isStoredFile)
// or cannot be read.
std::optional<QByteArray> readStoredFile(const QString &path, qint64 maxBytes);

// Writes `bytes` to "<path>.part", flushes it, then moves it over `path` in
// one step, so a reader sees either the old file or the new one, never half
// of one. A leftover ".part" (or anything else under that name that is not a
// folder) is removed first. Gives the empty text, or what failed; on failure
// the ".part" is removed and `path` is left as it was.
QString writeAndSwap(const QString &path, const QByteArray &bytes);

// Base name -> absolute path of the stored files of `folder`: one listing,
// not recursive, no links followed, no ".part" files.
QHash<QString, QString> listStoredFiles(const QString &folder, qint64 maxBytes);

} // namespace mediafiles
