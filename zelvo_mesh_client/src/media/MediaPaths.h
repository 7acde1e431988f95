#pragma once

#include "MediaPictureAccess.h"

#include <QString>
#include <QUrl>

#include <functional>

#include <optional>

// Names, paths and addresses of the media cache. Everything here is text work:
// no file is touched and nothing goes on the wire.
//
// Names and addresses come from the master's manifest and records; they are
// checked here before any of them becomes a file name in the cache folder or
// the target of a request.
namespace mediapaths {

// The last segment of a path or URL, without query and fragment; "/" and "\"
// both separate segments; "." and ".." give the empty text. Nothing is decoded.
QString extractBasename(const QString &path);

// A name the cache may store under: a bare base name (no "/", "\" or NUL, not
// "." or "..") that is not one of its own temporary ".part" names.
bool isStorableName(const QString &name);

// The temporary name a download is written to before it is swapped in.
QString partialName(const QString &name);
bool isPartialName(const QString &name);

// isRemoteUrl: MediaPictureAccess.h.
// A path the app ships itself ("assets/", "packages/"; case-sensitive).
bool isAppAssetPath(const QString &path);

// Trimmed, one trailing "/" removed.
QString normalizeBaseUrl(const QString &baseUrl);

// The name percent-encoded as a single path segment: everything but letters,
// digits and "-_.!~*'()" is encoded (a blank becomes "%20").
QString encodePathSegment(const QString &name);

// `relative` (a path with an optional query; any fragment is dropped) placed
// after the base URL's own path, with a "/" put in front when it has none. The
// host of the result is always the base URL's: a relative text such as
// "//elsewhere/x" stays a path on the master. None when the base URL is not an
// http(s) address with a host.
std::optional<QUrl> joinToBase(const QString &baseUrl, const QString &relative);

// Where a manifest entry is fetched from: its relative URL when it is not
// blank (used as it is when it is already an http(s) URL, else joined to the
// base URL), otherwise the media route of the master for its name.
std::optional<QUrl> downloadUrl(const QString &name, const QString &relativeUrl, const QString &baseUrl);

// Same scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(const QUrl &a, const QUrl &b);

// The master's origin rule: the device identity and the lease are the
// master's business only. `headers()` for a request to the base URL's own
// origin; nothing for any other address, nor without headers.
MediaRequestHeaders originHeaders(const QUrl &url, const QString &baseUrl,
                                  const std::function<MediaRequestHeaders()> &headers);

} // namespace mediapaths
