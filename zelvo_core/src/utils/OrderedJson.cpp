/*
 * Each call appends one key and its value to the text in _out, which starts as "{", so the order
 * of calls is the order in the output. toString() adds the closing brace to a copy, so members can
 * still be added after a read. Keys are not looked up: the same key given twice is written twice.
 */
#include "utils/OrderedJson.h"

namespace {

void appendJsonString(QString &out, QStringView s) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // A valid pair is copied whole, and ++i steps over its low half, which the next turn would
        // otherwise take for an unpaired surrogate and escape.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        if (u < 0x20 || c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
}

} // namespace

void OrderedJsonObject::key(QLatin1StringView key) {
    // A length of 1 means that only the opening brace is there, so the first key gets no comma.
    if (_out.size() > 1) _out += QLatin1Char(',');
    appendJsonString(_out, QString(key));
    _out += QLatin1Char(':');
}

OrderedJsonObject &OrderedJsonObject::text(QLatin1StringView key, const QString &value) {
    this->key(key);
    appendJsonString(_out, value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::integer(QLatin1StringView key, qint64 value) {
    this->key(key);
    _out += QString::number(value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::null(QLatin1StringView key) {
    this->key(key);
    _out += QLatin1String("null");
    return *this;
}

OrderedJsonObject &OrderedJsonObject::textOrNull(QLatin1StringView key, const std::optional<QString> &value) {
    return value ? text(key, *value) : null(key);
}
