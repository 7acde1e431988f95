/*
 * Writes key and value pairs as one JSON object in list order, leaving the escaping of each piece
 * to Qt.
 */
#include "OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// One value in compact JSON, escaped by Qt's own writer.
QByteArray jsonText(const QJsonValue &value) {
    // QJsonDocument holds only an array or object, so a value is written as ["a"] and its brackets
    // cut.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

QByteArray orderedJsonObject(const QList<QPair<QString, QJsonValue>> &entries) {
    QByteArray out = "{";
    bool firstEntry = true;
    for (const auto &[key, value] : entries) {
        if (!firstEntry) out += ',';
        firstEntry = false;
        out += jsonText(key);
        out += ':';
        out += jsonText(value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
    }
    out += '}';
    return out;
}
