/*
 * Adds optional fields to a request body only when they carry something; a missing or blank value
 * leaves the body as it was.
 */
#include "BodyFields.h"

namespace BodyFields {

void insertWaiterId(QJsonObject &body, const std::optional<qint64> &waiterId) {
    if (waiterId && *waiterId > 0) body.insert(QStringLiteral("waiter_id"), *waiterId);
}

void insertTrimmedUnlessBlank(QJsonObject &body, const QString &key, const std::optional<QString> &text) {
    if (!text) return;
    const QString trimmed = text->trimmed();
    if (!trimmed.isEmpty()) body.insert(key, trimmed);
}

} // namespace BodyFields
