#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The inclusion rules that the writes' bodies share.
namespace BodyFields {

// "waiter_id" only when given and greater than 0.
void insertWaiterId(QJsonObject &body, const std::optional<qint64> &waiterId);

// The text trimmed, only when it is not blank (none counts as blank).
void insertTrimmedUnlessBlank(QJsonObject &body, const QString &key, const std::optional<QString> &text);

// "supervisor_pin" trimmed, only when not blank.
inline void insertSupervisorPin(QJsonObject &body, const std::optional<QString> &pin) {
    insertTrimmedUnlessBlank(body, QStringLiteral("supervisor_pin"), pin);
}

} // namespace BodyFields
