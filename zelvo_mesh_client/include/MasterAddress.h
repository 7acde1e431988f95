#pragma once

#include <QString>

#include <optional>

// The checks of a master's address that a screen makes before it hands one to
// the client (typed, pasted, announced): the same the client makes before it
// builds any URL from it.
namespace masterurl {

// The host trimmed when QUrl accepts it as a host in strict mode and it holds
// none of "/", "#", "?", "@", "\" or white space; otherwise none.
std::optional<QString> checkedHost(const QString &host);
bool isValidPort(qint64 port);

} // namespace masterurl
