/*
 * Builds the JSON bodies and lease tokens that a pretend master hands out in tests. A lease
 * travels in two forms: as a JSON object, and as a token, which is the ordered compact text put
 * through base64url. authOk() can place either form or both in one answer, made from the same
 * lease, so the two agree. The functions keep no state between calls; the lease makers read the
 * system clock, and the rest depends on the arguments alone.
 */
#include "FakeMasterAnswers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// One JSON value as compact text (strings quoted and escaped, non-ASCII kept as UTF-8).
QByteArray compactValue(const QJsonValue &value) {
    // QJsonDocument holds an object or an array at its top level, not a lone value. The value is
    // therefore wrapped in a one-element array, and the two bracket bytes are cut off again: 8089
    // is written as [8089] and comes back as 8089.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return list.mid(1, list.size() - 2);
}

} // namespace

QJsonObject FakeLease::toJson() const {
    return QJsonObject{
        {QStringLiteral("device_id"), deviceId},
        {QStringLiteral("device_name"), deviceName},
        {QStringLiteral("app_type"), appType},
        {QStringLiteral("client_name"), clientName},
        {QStringLiteral("tenant_slug"), tenantSlug},
        {QStringLiteral("master_hwid"), masterHwid},
        {QStringLiteral("master_ip"), masterIp},
        {QStringLiteral("master_port"), masterPort},
        {QStringLiteral("currency_symbol"), currencySymbol},
        {QStringLiteral("issued_at_ms"), issuedAtMs},
        {QStringLiteral("valid_until_ms"), validUntilMs},
        {QStringLiteral("signature"), signature},
    };
}

QByteArray FakeLease::toCompactJson() const {
    // Written by hand: QJsonObject would sort the keys, and the token carries them in the lease's order.
    const std::pair<const char *, QJsonValue> fields[] = {
        {"device_id", deviceId},      {"device_name", deviceName},      {"app_type", appType},
        {"client_name", clientName},  {"tenant_slug", tenantSlug},      {"master_hwid", masterHwid},
        {"master_ip", masterIp},      {"master_port", masterPort},      {"currency_symbol", currencySymbol},
        {"issued_at_ms", issuedAtMs}, {"valid_until_ms", validUntilMs}, {"signature", signature},
    };
    QByteArray text = "{";
    for (const auto &[key, value] : fields) {
        // The text is just the opening brace, size 1, before the first field, so that field gets
        // no comma and each later one does.
        if (text.size() > 1) text += ',';
        // Keys are pasted in without escaping and must stay free of quotes and backslashes; values
        // are escaped by compactValue().
        text += '"' + QByteArray(key) + "\":" + compactValue(value);
    }
    return text + '}';
}

QString FakeLease::token() const {
    // Base64url text is plain ASCII, so reading it as Latin-1 loses nothing, even when the lease
    // holds accented names.
    return QString::fromLatin1(toCompactJson().toBase64(QByteArray::Base64UrlEncoding));
}

FakeLease fakemaster::validLease(const QString &deviceId, qint64 validForMs) {
    // One clock reading serves both ends, so the lease spans exactly validForMs; a negative span
    // gives a lease that has already ended.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    FakeLease lease;
    lease.deviceId = deviceId;
    lease.issuedAtMs = now;
    lease.validUntilMs = now + validForMs;
    return lease;
}

FakeLease fakemaster::expiredLease(const QString &deviceId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    FakeLease lease;
    lease.deviceId = deviceId;
    // Issued 25 hours ago and ended 1 hour ago: the lease still spans 24 hours, the default of
    // validLease(), and differs only in where it lies in time.
    lease.issuedAtMs = now - 25LL * 3600 * 1000;
    lease.validUntilMs = now - 3600LL * 1000;
    return lease;
}

QJsonObject fakemaster::authOk(const AuthAnswer &answer) {
    QJsonObject body;
    if (answer.withToken) body.insert(QStringLiteral("lease_token"), answer.lease.token());
    if (answer.withLeaseObject) body.insert(QStringLiteral("lease"), answer.lease.toJson());
    // The store name and currency symbol come from the answer, not from the lease inside it, so
    // changing one leaves the other as it was.
    if (answer.storeName) body.insert(QStringLiteral("store_name"), *answer.storeName);
    if (answer.currencySymbol) body.insert(QStringLiteral("currency_symbol"), *answer.currencySymbol);
    // An empty snapshot still sends the key, as {}; only an unset optional leaves it out.
    if (answer.snapshot) body.insert(QStringLiteral("snapshot"), *answer.snapshot);
    return body;
}

QJsonObject fakemaster::refusal(const QString &code, const QString &message) {
    QJsonObject body{{QStringLiteral("error_code"), code}};
    if (!message.isEmpty()) body.insert(QStringLiteral("message"), message);
    return body;
}

QJsonObject fakemaster::healthAnswer(quint16 masterPort, const QString &storeName) {
    // The hardware id, tenant, address and symbol repeat the defaults of FakeLease, so that a
    // default lease and this answer name the same master; change them together.
    return QJsonObject{
        {QStringLiteral("app"), QStringLiteral("zelvo_pos")},
        {QStringLiteral("service"), QStringLiteral("zelvo_pos_mesh")},
        {QStringLiteral("protocol"), 2},
        {QStringLiteral("status"), QStringLiteral("online")},
        {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), int(masterPort)},
        {QStringLiteral("store_name"), storeName},
        {QStringLiteral("master_hwid"), QStringLiteral("HW-FAKE-MASTER")},
        {QStringLiteral("tenant_slug"), QStringLiteral("default")},
        {QStringLiteral("pairing_code_required"), false},
        {QStringLiteral("currency_symbol"), QStringLiteral("DH")},
        {QStringLiteral("version"), QStringLiteral("1.1.0")},
    };
}

QJsonObject fakemaster::announcement(quint16 masterPort, const QString &storeName, bool pairingCodeRequired) {
    return QJsonObject{
        {QStringLiteral("service"), QStringLiteral("zelvo_pos_mesh")},
        {QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), int(masterPort)},
        {QStringLiteral("store_name"), storeName},
        {QStringLiteral("master_hwid"), QStringLiteral("HW-FAKE-MASTER")},
        {QStringLiteral("tenant_slug"), QStringLiteral("default")},
        {QStringLiteral("pairing_code_required"), pairingCodeRequired},
        {QStringLiteral("currency_symbol"), QStringLiteral("DH")},
        {QStringLiteral("version"), QStringLiteral("1.1.0")},
    };
}
