#pragma once

#include "models/link/DiscoveredMasterPos.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Readers of the two messages by which a master makes itself known: its UDP
// announcement and its answer to GET /api/health. Both give a master only when
// its address is a usable host (the record keeps whatever text the network
// sent, and the pairing screen would offer it for connecting).
namespace discovery {

// "zelvo_pos_mesh", "quimbel_pos_mesh" or "zelvo_pos_master", exactly.
bool isMasterServiceName(const QString &name);

// One datagram: a UTF-8 JSON object whose "service", trimmed and lower-cased,
// is a master's service name. The sender's address stands in for a missing or
// blank "ip". Anything else gives none.
std::optional<DiscoveredMasterPos> readAnnouncement(const QByteArray &datagram, const QString &senderIp);

// A health answer (already decoded) of the host probedIp. It names a master
// when its "app" contains "zelvo" or "quimbel", its "service" is a master's
// service name, or it carries "protocol" 2 with "status" "online". A blank or
// "0.0.0.0" "ip" means the probed host; "port" is an integer or the text of
// one, else 8089.
std::optional<DiscoveredMasterPos> readHealthAnswer(const QJsonObject &answer, const QString &probedIp);

} // namespace discovery
