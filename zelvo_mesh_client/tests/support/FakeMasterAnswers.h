#pragma once

// Ready-made bodies a master till sends: leases and their tokens, the authentication answer, refusals,
// the health answer and the UDP announcement. Everything here is plain data; nothing touches the network.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// A lease as the master grants it. Fields carry the master's defaults; `token()` gives the text the
// client stores and sends back as its bearer token.
struct FakeLease {
    QString deviceId;
    QString deviceName = QStringLiteral("Terminal");
    QString appType = QStringLiteral("waiter"); // wire code
    QString clientName = QStringLiteral("Bistro Test");
    QString tenantSlug = QStringLiteral("default");
    QString masterHwid = QStringLiteral("HW-FAKE-MASTER");
    QString masterIp = QStringLiteral("127.0.0.1");
    int masterPort = 8089;
    QString currencySymbol = QStringLiteral("DH");
    qint64 issuedAtMs = 0;
    qint64 validUntilMs = 0; // 0: never valid
    QString signature = QStringLiteral("fake-signature");

    // The twelve keys as a JSON object (the `lease` key of an answer). QJsonObject sorts its keys.
    QJsonObject toJson() const;
    // Compact JSON with the keys in the lease's own order, non-ASCII written as itself.
    QByteArray toCompactJson() const;
    // base64url of the UTF-8 compact JSON, padded with "=" to a multiple of four.
    QString token() const;
};

namespace fakemaster {

// A lease issued now and valid for `validForMs` (a day by default), measured on the system clock.
// Tests that pin the client's clock should set issuedAtMs/validUntilMs themselves.
FakeLease validLease(const QString &deviceId = {}, qint64 validForMs = 24LL * 3600 * 1000);
// A lease that ran out an hour ago.
FakeLease expiredLease(const QString &deviceId = {});

// What a successful `/api/mesh/auth` answer carries. Designated initialisers pick what differs:
// `authOk({.withLeaseObject = true, .storeName = "Chez Zelvo"})` (declaration order).
struct AuthAnswer {
    FakeLease lease = validLease();
    bool withToken = true;                                            // "lease_token": lease.token()
    bool withLeaseObject = false;                                     // "lease": lease.toJson()
    std::optional<QString> storeName = QStringLiteral("Bistro Test"); // none: key absent
    std::optional<QString> currencySymbol = QStringLiteral("DH");     // none: key absent
    std::optional<QJsonObject> snapshot = QJsonObject{};              // none: key absent
};
QJsonObject authOk(const AuthAnswer &answer = {});

// A refusal body: {"error_code": code, "message": message}; the message key is left out when empty.
QJsonObject refusal(const QString &code, const QString &message = {});

// The body of GET /api/health naming this master (app, service, protocol 2, status online, ip, port).
QJsonObject healthAnswer(quint16 masterPort, const QString &storeName = QStringLiteral("Bistro Test"));

// One master announcement: service "zelvo_pos_mesh", ip 127.0.0.1, the port, store data.
QJsonObject announcement(quint16 masterPort, const QString &storeName = QStringLiteral("Bistro Test"),
                         bool pairingCodeRequired = false);

} // namespace fakemaster
