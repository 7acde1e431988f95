/*
 * Turns the two messages a master can send into DiscoveredMasterPos records. Each reader first
 * looks for the fields that identify a master, then settles the address and builds the record with
 * fromJson. Both end in the same host check, so a message that names a master can still give none.
 */
#include "DiscoveryMessages.h"

#include "requests/MasterUrl.h"

#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace discovery {

namespace {

constexpr int healthDefaultPort = 8089;

// The record, when its address can be dialled.
std::optional<DiscoveredMasterPos> usable(DiscoveredMasterPos master) {
    // Only the host is judged here; the port goes through as fromJson read it.
    if (!masterurl::checkedHost(master.ip())) return std::nullopt;
    return master;
}

} // namespace

bool isMasterServiceName(const QString &name) {
    // The comparison is case-sensitive, so both readers lower-case the name first; only
    // readAnnouncement also trims it.
    return name == QLatin1String("zelvo_pos_mesh") || name == QLatin1String("quimbel_pos_mesh") ||
           name == QLatin1String("zelvo_pos_master");
}

std::optional<DiscoveredMasterPos> readAnnouncement(const QByteArray &datagram, const QString &senderIp) {
    // Qt's parser refuses malformed UTF-8 inside strings as well as bad JSON.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();

    const QJsonValue service = mapread::get(object, "service"_L1);
    if (mapread::isAbsent(service)) return std::nullopt;
    if (!isMasterServiceName(mapread::textForm(service).trimmed().toLower())) return std::nullopt;

    DiscoveredMasterPos master = DiscoveredMasterPos::fromJson(object, senderIp);
    if (master.ip().isEmpty()) return std::nullopt;
    return usable(std::move(master));
}

std::optional<DiscoveredMasterPos> readHealthAnswer(const QJsonObject &answer, const QString &probedIp) {
    if (answer.isEmpty()) return std::nullopt;

    const QJsonValue app = mapread::get(answer, "app"_L1);
    const QString appText = mapread::isAbsent(app) ? QString() : mapread::textForm(app).toLower();
    const QJsonValue service = mapread::get(answer, "service"_L1);
    const QString serviceText = mapread::isAbsent(service) ? QString() : mapread::textForm(service).toLower();
    const QJsonValue protocol = mapread::get(answer, "protocol"_L1);
    const QJsonValue status = mapread::get(answer, "status"_L1);
    // The protocol must be the number 2: the text "2" does not count.
    const bool onlineProtocol2 = protocol.isDouble() && protocol.toDouble() == 2.0 && status.isString() &&
                                 status.toString() == QLatin1String("online");
    // One sign is enough: an "app" of "Zelvo POS" matches once lower-cased, and "protocol" 2 with
    // "status" "online" passes without any name.
    const bool isMaster = appText.contains(QLatin1String("zelvo")) ||
                          appText.contains(QLatin1String("quimbel")) || isMasterServiceName(serviceText) ||
                          onlineProtocol2;
    if (!isMaster) return std::nullopt;

    QString ip = mapread::trimmedText(mapread::get(answer, "ip"_L1)).value_or(QString());
    if (ip.isEmpty() || ip == QLatin1String("0.0.0.0")) ip = probedIp;
    const qint64 port =
        mapread::integerOrIntegerText(mapread::get(answer, "port"_L1)).value_or(healthDefaultPort);

    // insert replaces a key that is already there, so fromJson sees the settled values: a "port"
    // of "8090" becomes the number 8090, and a missing one 8089.
    QJsonObject copy = answer;
    copy.insert(QStringLiteral("ip"), ip);
    copy.insert(QStringLiteral("port"), port);
    return usable(DiscoveredMasterPos::fromJson(copy, probedIp));
}

} // namespace discovery
