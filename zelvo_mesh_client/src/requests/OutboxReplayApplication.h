#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What a replayed write's answer changes in the client's state, chosen by the
// end of the write's path. The owner hands it to its appliers.
struct OutboxReplayApplication {
    enum class Kind {
        none,                 // nothing to apply ("/fire" and any other path)
        kitchenOrderBumped,   // "/bump": kitchenPayload to the bumped-order applier
        kitchenItemToggled,   // "/toggle": kitchenPayload to the toggled-item applier
        kitchenOrderRecalled, // "/recall": kitchenPayload to the recalled-order applier
        tableItems,           // "/items", "/items/merge": the table's version and lines
    };
    Kind kind = Kind::none;
    QJsonObject kitchenPayload;
    QString tableId;
    std::optional<qint64> tabVersion; // only when above 0
    std::optional<QJsonArray> items;  // the lines to read, when the answer has a list

    // Throws MapReadError when the answer's "tab_version" is not a number.
    static OutboxReplayApplication forAnswer(const QString &path, const QJsonObject &payload,
                                             const QJsonObject &answer);
};
