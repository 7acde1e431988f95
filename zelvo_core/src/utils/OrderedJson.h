#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Compact JSON text of one object whose keys keep the order they are written
// in. QJsonObject sorts its keys, but an encoded lease token and the master's
// messages list them in a set order.
//
// Texts are written as themselves (no \u escapes outside ASCII); only what JSON
// requires is escaped, plus unpaired surrogates (which have no UTF-8 form) as
// \u escapes — the same bytes as Qt's own writer.
class OrderedJsonObject {
public:
    OrderedJsonObject &text(QLatin1StringView key, const QString &value);
    OrderedJsonObject &integer(QLatin1StringView key, qint64 value);
    OrderedJsonObject &null(QLatin1StringView key);
    // The text, or null when there is none.
    OrderedJsonObject &textOrNull(QLatin1StringView key, const std::optional<QString> &value);

    QString toString() const { return _out + QLatin1Char('}'); }
    QByteArray toUtf8() const { return toString().toUtf8(); }

private:
    void key(QLatin1StringView key);

    QString _out = QStringLiteral("{");
};
