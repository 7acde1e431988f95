#pragma once

#include "models/link/SatelliteAppType.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// The lease the master grants a paired terminal. Its token text (encodeToken)
// is the terminal's bearer secret: keep it in the secure store and never put
// the token, or the signature inside it, in a log line, an error text or a
// description. There is deliberately no QDebug operator and no toString;
// redactedSummary() is the one text form meant for logs.
class LanLeaseToken {
public:
    // Empty braces on each field let callers name only what changes (GCC 12
    // warns about designated initialisers that leave members out).
    struct Changes {
        std::optional<QString> deviceId{};
        std::optional<QString> deviceName{};
        std::optional<SatelliteAppType> appType{};
        std::optional<QString> clientName{};
        std::optional<QString> tenantSlug{};
        std::optional<QString> masterHwid{};
        std::optional<QString> masterIp{};
        std::optional<int> masterPort{};
        std::optional<QString> currencySymbol{};
        std::optional<qint64> issuedAtMs{};
        std::optional<qint64> validUntilMs{};
        std::optional<QString> signature{};
    };

    static constexpr int defaultMasterPort = 8089;

    // Every field at its default; never valid (validUntilMs 0).
    LanLeaseToken() = default;

    // Never fails: a missing or unreadable key keeps the field's default. A
    // master_port outside 1..65535 gives the default port.
    static LanLeaseToken fromJson(const QJsonObject &map);
    // The twelve keys; app_type as its wire code, integers as JSON integers.
    QJsonObject toJson() const;
    LanLeaseToken copyWith(const Changes &changes) const;

    // The token text: the compact JSON of toJson() with its keys in field
    // order, as UTF-8, in padded URL-safe base64. A secret.
    QString encodeToken() const;
    // Reads a token text (blanks around it ignored; URL-safe or standard
    // base64 with its padding; strict UTF-8; a JSON object). Anything else
    // gives none. Never fails outward and never echoes the text.
    static std::optional<LanLeaseToken> decodeToken(const QString &token);

    // True while the given time, in whole milliseconds, is strictly before
    // validUntilMs. An invalid date-time is never within the lease.
    bool isValidAt(const QDateTime &at) const;
    bool isValidAtMs(qint64 epochMs) const { return epochMs < _validUntilMs; }
    // isValidAt of ZelvoClock::now().
    bool isValidNow() const;

    // Device, app type, master address and validity for logs; the signature
    // is left out.
    QString redactedSummary() const;

    const QString &deviceId() const { return _deviceId; }
    const QString &deviceName() const { return _deviceName; }
    SatelliteAppType appType() const { return _appType; }
    const QString &clientName() const { return _clientName; }
    const QString &tenantSlug() const { return _tenantSlug; }
    const QString &masterHwid() const { return _masterHwid; }
    const QString &masterIp() const { return _masterIp; }
    int masterPort() const { return _masterPort; }
    const QString &currencySymbol() const { return _currencySymbol; }
    qint64 issuedAtMs() const { return _issuedAtMs; }
    qint64 validUntilMs() const { return _validUntilMs; }
    // The master's signature, opaque here and carried back unchanged.
    const QString &signature() const { return _signature; }

    friend bool operator==(const LanLeaseToken &, const LanLeaseToken &) = default;

private:
    QString _deviceId;
    QString _deviceName = QStringLiteral("Terminal");
    SatelliteAppType _appType = SatelliteAppType::kds;
    QString _clientName;
    QString _tenantSlug = QStringLiteral("default");
    QString _masterHwid;
    QString _masterIp;
    int _masterPort = defaultMasterPort;
    QString _currencySymbol = QStringLiteral("DH");
    qint64 _issuedAtMs = 0;
    qint64 _validUntilMs = 0;
    QString _signature;
};
