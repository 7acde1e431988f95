#pragma once

#include <QString>

#include <optional>

// What a pairing payload names: the master to pair with, the code to send and
// the store name to show. Read from the text a user pastes or types on the
// pairing screen: the master's JSON object, a "zelvo://" link, an http(s) link
// with query parameters, or a plain host with an optional port.
struct PairingPayload {
    QString host;                       // trimmed, never empty
    std::optional<QString> pairingCode; // none when absent or blank
    int port = 8089;                    // 1..65535
    std::optional<QString> storeName;   // none when absent or blank

    // None for every text that names no master; never throws.
    static std::optional<PairingPayload> parse(const QString &text);

    bool operator==(const PairingPayload &) const = default;
};
