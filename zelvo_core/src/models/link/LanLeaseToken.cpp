/*
 * Carries a terminal's lease between three forms: the object, a JSON map and a single line of
 * base64 text. encodeToken() writes the fields as ordered JSON and encodes the bytes;
 * decodeToken() undoes each layer in reverse, stops at the first one that does not fit, and hands
 * the resulting object to fromJson(). The validity checks compare a point in time with the stored
 * end of the lease and look at no other field.
 */
#include "models/link/LanLeaseToken.h"

#include "utils/MapReader.h"
#include "utils/OrderedJson.h"
#include "utils/ZelvoClock.h"

#include <QByteArray>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// The link records' integer reading: a JSON integer, or the text of one.
qint64 linkInteger(const QJsonValue &v, qint64 def) { return mapread::integerOrIntegerText(v).value_or(def); }

} // namespace

LanLeaseToken LanLeaseToken::fromJson(const QJsonObject &map) {
    using namespace mapread;
    LanLeaseToken t;
    t._deviceId = textOr(get(map, "device_id"_L1), t._deviceId);
    t._deviceName = textOr(get(map, "device_name"_L1), t._deviceName);
    t._appType = SatelliteAppTypes::fromCode(optText(get(map, "app_type"_L1)));
    t._clientName = textOr(get(map, "client_name"_L1), t._clientName);
    t._tenantSlug = textOr(get(map, "tenant_slug"_L1), t._tenantSlug);
    t._masterHwid = textOr(get(map, "master_hwid"_L1), t._masterHwid);
    t._masterIp = textOr(get(map, "master_ip"_L1), t._masterIp);
    t._masterPort = portInRange(integerOrIntegerText(get(map, "master_port"_L1))).value_or(defaultMasterPort);
    t._currencySymbol = textOr(get(map, "currency_symbol"_L1), t._currencySymbol);
    // A missing or unreadable time becomes 0, the start of 1970. For valid_until_ms this means a
    // lease already over for any present-day clock.
    t._issuedAtMs = linkInteger(get(map, "issued_at_ms"_L1), 0);
    t._validUntilMs = linkInteger(get(map, "valid_until_ms"_L1), 0);
    t._signature = textOr(get(map, "signature"_L1), t._signature);
    return t;
}

QJsonObject LanLeaseToken::toJson() const {
    return QJsonObject{
        {"device_id"_L1, _deviceId},
        {"device_name"_L1, _deviceName},
        {"app_type"_L1, SatelliteAppTypes::code(_appType)},
        {"client_name"_L1, _clientName},
        {"tenant_slug"_L1, _tenantSlug},
        {"master_hwid"_L1, _masterHwid},
        {"master_ip"_L1, _masterIp},
        {"master_port"_L1, _masterPort},
        {"currency_symbol"_L1, _currencySymbol},
        {"issued_at_ms"_L1, _issuedAtMs},
        {"valid_until_ms"_L1, _validUntilMs},
        {"signature"_L1, _signature},
    };
}

// The signature is copied like any other field and is not worked out again when the fields beside
// it change. A caller that needs a matching one has to pass it in the same Changes.
LanLeaseToken LanLeaseToken::copyWith(const Changes &c) const {
    LanLeaseToken t = *this;
    if (c.deviceId) t._deviceId = *c.deviceId;
    if (c.deviceName) t._deviceName = *c.deviceName;
    if (c.appType) t._appType = *c.appType;
    if (c.clientName) t._clientName = *c.clientName;
    if (c.tenantSlug) t._tenantSlug = *c.tenantSlug;
    if (c.masterHwid) t._masterHwid = *c.masterHwid;
    if (c.masterIp) t._masterIp = *c.masterIp;
    if (c.masterPort) t._masterPort = *c.masterPort;
    if (c.currencySymbol) t._currencySymbol = *c.currencySymbol;
    if (c.issuedAtMs) t._issuedAtMs = *c.issuedAtMs;
    if (c.validUntilMs) t._validUntilMs = *c.validUntilMs;
    if (c.signature) t._signature = *c.signature;
    return t;
}

QString LanLeaseToken::encodeToken() const {
    // Same keys and order as toJson(), which QJsonObject cannot keep.
    OrderedJsonObject o;
    // The order of these calls is the order of the keys in the token text, so moving one changes
    // the text for the same lease. A new field has to be added here as well as in toJson() and
    // fromJson().
    o.text("device_id"_L1, _deviceId);
    o.text("device_name"_L1, _deviceName);
    o.text("app_type"_L1, SatelliteAppTypes::code(_appType));
    o.text("client_name"_L1, _clientName);
    o.text("tenant_slug"_L1, _tenantSlug);
    o.text("master_hwid"_L1, _masterHwid);
    o.text("master_ip"_L1, _masterIp);
    o.integer("master_port"_L1, _masterPort);
    o.text("currency_symbol"_L1, _currencySymbol);
    o.integer("issued_at_ms"_L1, _issuedAtMs);
    o.integer("valid_until_ms"_L1, _validUntilMs);
    o.text("signature"_L1, _signature);
    const QByteArray utf8 = o.toUtf8();
    // Base64 output is pure ASCII, so Latin-1 converts it without loss. The trailing "=" signs are
    // kept because decodeToken() insists on whole groups: 10 bytes give 16 characters, the last
    // two being "==".
    return QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<LanLeaseToken> LanLeaseToken::decodeToken(const QString &token) {
    const QString trimmed = token.trimmed();
    // The padding is required, so the length is always a whole number of
    // four-character groups.
    if (trimmed.isEmpty() || trimmed.size() % 4 != 0) return std::nullopt;
    QByteArray ascii;
    ascii.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        // Checked before the narrowing to char below, which would keep just the low byte: U+0141
        // would turn into "A" and pass as valid base64.
        if (c.unicode() > 0x7f) return std::nullopt;
        // Both alphabets are accepted: map the URL-safe one onto the standard.
        char b = char(c.unicode());
        if (b == '-')
            b = '+';
        else if (b == '_')
            b = '/';
        ascii.append(b);
    }
    // Without the abort flag Qt skips characters outside the alphabet and returns whatever is
    // left. With it, a blank or stray sign inside the text makes the whole token unreadable.
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding |
                                                                   QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;

    // Stateless, so a sequence cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The bytes are converted when the result is assigned to the QString, so hasError() has to be
    // asked after this line.
    const QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError()) return std::nullopt;

    const QJsonValue json = mapread::decodeJson(text);
    if (!json.isObject()) return std::nullopt;
    // An object with keys missing still gives a token, with defaults in their place. The text "{}"
    // in base64 therefore decodes to a lease that has already run out.
    return fromJson(json.toObject());
}

bool LanLeaseToken::isValidAt(const QDateTime &at) const {
    // QDateTime keeps whole milliseconds, so there is no fraction to drop.
    if (!at.isValid()) return false;
    // Milliseconds since the epoch are counted in UTC, so the zone of the given time does not
    // matter. With an end of 1000, 999 is still inside the lease and 1000 is not.
    return isValidAtMs(at.toMSecsSinceEpoch());
}

bool LanLeaseToken::isValidNow() const { return isValidAt(ZelvoClock::now()); }

QString LanLeaseToken::redactedSummary() const {
    // The values go in through one arg() call, which fills all places at once. A device id that
    // itself contains "%2" is printed as it is and not filled in again.
    return QStringLiteral("LanLeaseToken(device %1, %2, master %3:%4, valid until %5 ms, signature redacted)")
        .arg(_deviceId, SatelliteAppTypes::logText(_appType), _masterIp, QString::number(_masterPort),
             QString::number(_validUntilMs));
}
