#pragma once

#include <QString>

#include <functional>
#include <optional>

// Maps a media path of the master to what can be loaded (the client's
// resolveMediaPath); none keeps the path as it is.
using MediaPathResolver = std::function<std::optional<QString>(const QString &path)>;
