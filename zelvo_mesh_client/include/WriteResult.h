#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a write to the master (or a PIN check) ended.
enum class WriteStatus {
    // The master took it (in demo mode: the client's own state did).
    done,
    // Not taken, and it will not be as it stands: the master said no (with
    // its code and message when it gave them), or the client refused to send
    // it (an id that cannot stand in a path, an input that is missing).
    refused,
    // Waiting in the offline outbox: nothing reached the master yet, the
    // replay sends it once the master takes writes again.
    queuedOffline,
    // No answer that speaks for this link: no master set, the network or the
    // deadline, the client gone, or the answer came from a master this link
    // left meanwhile. The waiter may try again.
    failed,
};

// What a write answers beyond its status: nothing.
struct NoWriteAnswer {
    bool operator==(const NoWriteAnswer &) const = default;
};

// The one result value of every write of ZelvoSatelliteClient, returned by the
// operation itself. The getters lastRpcError, lastWriteQueuedOffline,
// lastDispatchedLineIds and lastSkippedNoneStationIds are fed from it.
template <typename Answer = NoWriteAnswer> struct WriteResult {
    WriteStatus status = WriteStatus::failed;
    // The master's code of a refusal ("error_code", else "code", trimmed);
    // none when it gave none, and for every other status.
    std::optional<QString> errorCode{};
    // The French text of what went wrong, as lastRpcError gives it after the
    // write: the master's message or the request path's own text; none when
    // the write was done, and for refusals that carry no text.
    std::optional<QString> message{};
    // What this write answers (the kitchen's line ids, the tab version, the
    // payment's result ...), read from the master's answer or the demo's.
    Answer answer{};

    bool ok() const { return status == WriteStatus::done; }
    bool queuedOffline() const { return status == WriteStatus::queuedOffline; }
    bool operator==(const WriteResult &) const = default;
};

// A write of a table's whole list of lines.
struct TabLinesAnswer {
    // The tab version the master gave the table (the demo: its new version);
    // none when the answer carried none.
    std::optional<qint64> tabVersion{};

    bool operator==(const TabLinesAnswer &) const = default;
};

// A send of a table's lines to the kitchen.
struct KitchenFireAnswer {
    // The ids of the lines that went to the kitchen; none when the master did
    // not report them (apart from an empty report).
    std::optional<QStringList> dispatchedLineIds{};
    // The ids of the lines left unsent because their product's kitchen
    // station is "none".
    QStringList skippedNoneStationIds{};
    std::optional<qint64> tabVersion{};

    bool operator==(const KitchenFireAnswer &) const = default;
};

namespace CorrectionRequests {

// What the void and comp sheets show; the message is never empty.
struct CorrectionResult {
    QString message{};
    bool success = false;

    bool operator==(const CorrectionResult &) const = default;
};

} // namespace CorrectionRequests

namespace PinCheckRequests {

struct SupervisorPinResult {
    // French text to show.
    QString message{};
    // The supervisor is authorised.
    bool success = false;
    std::optional<QString> supervisorName{};

    bool operator==(const SupervisorPinResult &) const = default;
};

} // namespace PinCheckRequests
