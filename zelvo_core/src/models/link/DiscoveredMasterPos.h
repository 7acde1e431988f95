#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A master till heard announcing itself on the local network or found by a
// subnet probe. The address comes from the network: callers still validate it
// as a host before building a URL from it.
class DiscoveredMasterPos {
public:
    // Empty braces on each field let callers name only what changes (GCC 12
    // warns about designated initialisers that leave members out).
    struct Changes {
        std::optional<QString> ip{};
        std::optional<int> port{};
        std::optional<QString> storeName{};
        std::optional<QString> masterHwid{};
        std::optional<QString> tenantSlug{};
        std::optional<bool> pairingCodeRequired{};
        std::optional<QString> currencySymbol{};
        std::optional<QString> version{};
        std::optional<QDateTime> discoveredAt{};
    };

    static constexpr int defaultPort = 8089;
    static QString defaultStoreName() { return QStringLiteral("Zelvo POS (Caisse Principale)"); }

    DiscoveredMasterPos() = default;

    // Never fails. A blank ip gives fallbackIp unchanged; a port outside
    // 1..65535 gives the default port; pairing_code_required holds only for
    // the boolean true. discoveredAt is the time of reading (local time): the
    // map's discovered_at is never read.
    static DiscoveredMasterPos fromJson(const QJsonObject &map, const QString &fallbackIp);
    // The nine keys; the flag as true/false, discovered_at as local ISO text.
    QJsonObject toJson() const;
    DiscoveredMasterPos copyWith(const Changes &changes) const;

    const QString &ip() const { return _ip; }
    int port() const { return _port; }
    const QString &storeName() const { return _storeName; }
    const QString &masterHwid() const { return _masterHwid; }
    const QString &tenantSlug() const { return _tenantSlug; }
    bool pairingCodeRequired() const { return _pairingCodeRequired; }
    const QString &currencySymbol() const { return _currencySymbol; }
    const QString &version() const { return _version; }
    const QDateTime &discoveredAt() const { return _discoveredAt; }

    friend bool operator==(const DiscoveredMasterPos &, const DiscoveredMasterPos &) = default;

private:
    QString _ip;
    int _port = defaultPort;
    QString _storeName = defaultStoreName();
    QString _masterHwid;
    QString _tenantSlug = QStringLiteral("default");
    bool _pairingCodeRequired = false;
    QString _currencySymbol = QStringLiteral("DH");
    QString _version = QStringLiteral("1.1.0");
    QDateTime _discoveredAt;
};
