#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the updater may fetch its manifest and archive from, and what the
// archive is called on disk.
namespace UpdateSource {

// https from any host; plain http only from the master till's own origin
// (same host and port) on the local network. The master's origin is none
// while no master is linked.
bool isAllowed(const QUrl &url, const std::optional<QUrl> &masterOrigin);

// "zelvo_<appId>_update_<millis>_<last path segment>", the segment kept to
// letters, digits, ".", "_" and "-" (anything else becomes "_", leading dots
// are dropped, at most 80 characters), or "update.zip" when nothing is left.
// The name never carries a folder part, whatever the address holds.
QString archiveFileName(const QUrl &url, const QString &appId, qint64 nowMillis);

} // namespace UpdateSource
