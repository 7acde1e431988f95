#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

// One write or PIN check as the client hands it to its request path: where it
// goes, what it carries, whether it may wait in the offline outbox, and the
// idempotency key the caller chose. Built by the pure request builders of this
// folder; nothing here touches the network or the client's state.
struct RpcRequest {
    // Appended to the master's base URL. Ids inside it are already
    // percent-encoded, so the request path sets it with QUrl::setPath(path,
    // QUrl::StrictMode) (the default decoded mode would encode the "%" again).
    QString path{};
    // Without "idempotency_key": the request path adds it with the key it uses.
    QJsonObject body{};
    bool queueOnNetworkFailure = false;
    // The caller's own key (the payment's); none lets the request path decide
    // (a fresh key for a queued write, no key otherwise).
    std::optional<QString> idempotencyKey{};
};

// A write the client refuses to send. `error` is the text for lastRpcError,
// when the refusal has one.
struct RefusedRequest {
    std::optional<QString> error{};
};

using BuiltRequest = std::variant<RpcRequest, RefusedRequest>;

namespace PathSegment {

// The id as a URI component: letters, digits and - _ . ! ~ * ' ( ) kept,
// every other character as the %XX codes of its UTF-8 bytes.
QString encodedId(const QString &id);

// Whether an id may stand as one segment of a path. An empty id, "." or ".."
// would name another endpoint once the master (or a proxy) resolves the path,
// and encoding leaves dots as they are.
bool isUsableSegment(const QString &id);

} // namespace PathSegment
