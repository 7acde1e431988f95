#pragma once

#include "MasterAddress.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// The one builder of addresses of the master. Every URL is put together with
// QUrl's setters from a checked host, a checked port and a fixed path, so that
// a host typed or pasted by a user, or announced on the network, can never
// change the path, the query or the target ("10.0.0.5/evil#", "a@b", ...).
namespace masterurl {

// checkedHost and isValidPort: MasterAddress.h.

using QueryItems = QList<QPair<QString, QString>>;

// scheme://host:port<path>?<query>, or none when the host or the port is
// refused. Query keys and values are UTF-8 percent-encoded with a blank written
// as "+" (form encoding), pairs joined by "&", in the given order.
std::optional<QUrl> build(const QString &scheme, const QString &host, qint64 port, const QString &path,
                          const QueryItems &query = {});

std::optional<QUrl> http(const QString &host, qint64 port, const QString &path, const QueryItems &query = {});
std::optional<QUrl> ws(const QString &host, qint64 port, const QString &path, const QueryItems &query = {});

// "http://<host>:<port>", or none when the host or the port is refused.
std::optional<QString> httpBase(const QString &host, qint64 port);

// One form-encoded "key=value" query text.
QString formEncodedQuery(const QueryItems &query);

} // namespace masterurl
