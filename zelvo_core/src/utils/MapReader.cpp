/*
 * Turns loosely typed map values into texts, numbers, flags and date-times, and writes optional
 * ones back as JSON. A reader usually settles absence first, then checks the kind, and then
 * converts through a few shared steps: textForm for text, jsonInteger for integers,
 * parseNumberText and parseIntegerText for numeric text. Strict readers throw MapReadError on a
 * wrong kind, while lenient ones fall back to none or the caller's default. No state is kept
 * between calls, so the functions can be used in any order.
 */
#include "MapReader.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <limits>

// The field name is copied into a QString of the error's own, because the view passed in may not
// outlive the throw.
MapReadError::MapReadError(QAnyStringView field, const QString &expected)
    : std::runtime_error(
          QStringLiteral("type error in '%1': expected %2").arg(field.toString(), expected).toStdString())
    , _field(field.toString()) {}

namespace mapread {

bool isAbsent(const FieldValue &v) { return v.isUndefined() || v.isNull(); }
namespace {
// The same absence test as isAbsent, on Qt's own value type, for the QJsonObject lookups.
bool qtAbsent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }
} // namespace

bool has(const QJsonObject &m, const QString &key) { return !qtAbsent(m.value(key)); }

// Null is folded into Undefined, so {"a": null} and {} give the same answer for "a".
QJsonValue get(const QJsonObject &m, const QString &key) {
    const QJsonValue v = m.value(key);
    return qtAbsent(v) ? QJsonValue(QJsonValue::Undefined) : v;
}

// Only absence moves on to the next key: 0, false and an empty text count as present and are
// returned.
QJsonValue first(const QJsonObject &m, std::initializer_list<QLatin1StringView> keys) {
    for (const QLatin1StringView k : keys) {
        const QJsonValue v = m.value(k);
        if (!qtAbsent(v)) return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

namespace {

// Qt keeps whole numbers as integers; a true real keeps its fraction.
bool isWholeInteger(const FieldValue &v) {
    // The bound is 2^53. Below it a double holds each integer exactly, so a value that passes has
    // not been rounded to look whole. Callers check that the value is a number first.
    const double d = v.toDouble();
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15;
}

// Whole values below 1e21 are written out in full with ".0" added. The rest take the shortest text
// that reads back as the same double, so 0.1 gives "0.1" and 1e21 gives "1e+21".
QString realText(double d) {
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e21) {
        return QString::number(d, 'f', 0) + QStringLiteral(".0");
    }
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString textForm(const FieldValue &v) {
    using Kind = FieldValue::Kind;
    switch (v.kind()) {
    case Kind::text:
        return v.toString();
    case Kind::boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::integer:
    case Kind::unsignedInteger:
    case Kind::real:
        // A whole real (12.0) reads as the integer 12, as Qt's reader stores it:
        // snapshots, events and write answers all read numbers this way.
        if (isWholeInteger(v)) return QString::number(v.toInteger());
        return realText(v.toDouble());
    case Kind::list:
        return compactJson(v.toArray().toJsonArray());
    case Kind::map:
        return compactJson(v.toObject().toJsonObject());
    case Kind::null:
    case Kind::missing:
        break;
    }
    return QString();
}

// An empty text is present, so it comes back as an empty QString; trimmedText gives none for it.
std::optional<QString> optText(const FieldValue &v) {
    if (isAbsent(v)) return std::nullopt;
    return textForm(v);
}

QString textOr(const FieldValue &v, const QString &def) {
    if (isAbsent(v)) return def;
    return textForm(v);
}

std::optional<QString> trimmedText(const FieldValue &v) {
    if (isAbsent(v)) return std::nullopt;
    QString t = textForm(v).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

bool isNumber(const FieldValue &v) { return v.isDouble(); }

// An absent value raises here too. numberOr and optNumber deal with absence before they call it.
double requiredNumber(const FieldValue &v, QAnyStringView field) {
    if (!v.isDouble()) throw MapReadError(field, QStringLiteral("a number"));
    return v.toDouble();
}

double numberOr(const FieldValue &v, double def, QAnyStringView field) {
    if (isAbsent(v)) return def;
    return requiredNumber(v, field);
}

std::optional<double> optNumber(const FieldValue &v, QAnyStringView field) {
    if (isAbsent(v)) return std::nullopt;
    return requiredNumber(v, field);
}

// Fractions are cut, not rounded: 2.9 gives 2 and -2.9 gives -2. The range tests must come before
// the cast, since casting an out-of-range double to an integer is undefined in C++; NaN fails both
// comparisons and so has its own test.
qint64 truncToInt64(double d) {
    if (std::isnan(d)) return 0;
    const double t = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (t >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

namespace {
qint64 jsonInteger(const FieldValue &v) {
    // toInteger() keeps the exact value of a stored 64-bit integer; a real is
    // truncated toward zero.
    const qint64 exact = v.toInteger(std::numeric_limits<qint64>::min());
    // The minimum serves as the mark for "no exact integer". A stored value that really is the
    // minimum also goes on to the double path and still comes out right, because -2^63 is exact as
    // a double.
    if (exact != std::numeric_limits<qint64>::min()) return exact;
    return truncToInt64(v.toDouble());
}
} // namespace

qint64 integerOr(const FieldValue &v, qint64 def, QAnyStringView field) {
    if (isAbsent(v)) return def;
    if (!v.isDouble()) throw MapReadError(field, QStringLiteral("a number"));
    return jsonInteger(v);
}

std::optional<qint64> optInteger(const FieldValue &v, QAnyStringView field) {
    if (isAbsent(v)) return std::nullopt;
    // The default 0 is never returned, as absence was handled just above.
    return integerOr(v, 0, field);
}

std::optional<double> parseNumberText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // QString::toDouble is locale-free (C locale); it accepts "nan"/"inf",
    // which a price must never become.
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The base is fixed at 10, so "012" is 12 and "0x1F" gives none. So do "3.0" and digits beyond the
// 64-bit range.
std::optional<qint64> parseIntegerText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<double> lenientOptNumber(const FieldValue &v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) return parseNumberText(v.toString());
    return std::nullopt;
}

double lenientNumberOr(const FieldValue &v, double def) { return lenientOptNumber(v).value_or(def); }

std::optional<qint64> lenientOptInteger(const FieldValue &v) {
    if (v.isDouble()) return jsonInteger(v);
    if (v.isString()) {
        // The integer reading goes first to keep long digit strings exact, which a double could
        // round. The second reading takes what is left: "12.9" gives 12, "1e3" gives 1000, and
        // "9223372036854775808" saturates to the maximum.
        if (auto n = parseIntegerText(v.toString())) return n;
        if (auto d = parseNumberText(v.toString())) return truncToInt64(*d);
    }
    return std::nullopt;
}

qint64 lenientIntegerOr(const FieldValue &v, qint64 def) { return lenientOptInteger(v).value_or(def); }

// A number with a fraction goes through its text form and fails there: 12.5 becomes "12.5", which
// is no integer text, so the result is none.
std::optional<qint64> integerOrIntegerText(const FieldValue &v) {
    if (isAbsent(v)) return std::nullopt;
    if (v.isDouble() && isWholeInteger(v)) return jsonInteger(v);
    return parseIntegerText(textForm(v));
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 r;
    if (__builtin_add_overflow(a, b, &r)) {
        // A sum overflows only when both operands have the same sign, so the sign of b alone tells
        // which end was passed.
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return r;
}

qint64 saturatingSub(qint64 a, qint64 b) {
    qint64 r;
    if (__builtin_sub_overflow(a, b, &r)) {
        // Taking away a negative number moves upward, so an overflow with b below 0 went past the
        // maximum.
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return r;
}

qint64 saturatingMul(qint64 a, qint64 b) {
    qint64 r;
    if (__builtin_mul_overflow(a, b, &r)) {
        // Neither factor can be 0 after an overflow, so differing signs mean a negative product.
        return ((a < 0) != (b < 0)) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return r;
}

// Texts are not parsed: "1" and "true" give false here.
bool flagOneOrTrue(const FieldValue &v) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() == 1.0;
    return false;
}

// Texts are not parsed here either, so "0" and "false" give true.
bool flagTrueUnlessZero(const FieldValue &v) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0.0;
    return true;
}

// With zeroIsFalse set this answers exactly as flagTrueUnlessZero does; without it the number 0 is
// true.
bool flagFalseOnlyForFalse(const FieldValue &v, bool zeroIsFalse) {
    if (v.isBool()) return v.toBool();
    if (zeroIsFalse && v.isDouble() && v.toDouble() == 0.0) return false;
    return true;
}

bool flagTrueOnlyForTrue(const FieldValue &v) { return v.isBool() && v.toBool(); }

// Numbers and texts differ: the number 2 is true, while the text "2" is not in the list and keeps
// def.
bool settingsFlag(const FieldValue &v, bool def) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
        if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
    }
    return def;
}

bool isAsciiText(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

bool equalsLoweredAscii(QStringView text, const char *name) {
    const std::size_t n = std::strlen(name);
    if (std::size_t(text.size()) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = text[qsizetype(i)].unicode();
        if (c >= u'A' && c <= u'Z') c = char16_t(c + (u'a' - u'A'));
        // The name's byte goes through unsigned char so that a negative char is not sign-extended.
        // Only the text is lowered, so a capital in the name never matches.
        if (c != char16_t(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

std::optional<QDateTime> parseIsoDateTime(const QString &text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // A space between date and time is accepted like "T".
    if (t.size() > 10 && t.at(10) == QLatin1Char(' ')) t[10] = QLatin1Char('T');
    // Qt keeps milliseconds: drop any further fraction digits (microseconds).
    const int dot = t.indexOf(QLatin1Char('.'), 11);
    if (dot > 0) {
        int end = dot + 1;
        while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128) ++end;
        // For "2024-01-01T12:00:00.123456Z" dot is 19 and end is 26: three characters go from
        // index 23, leaving ".123Z" with the zone intact.
        if (end - dot - 1 > 3) t.remove(dot + 4, end - dot - 4);
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

std::optional<QDateTime> dateTime(const FieldValue &v) {
    if (isAbsent(v)) return std::nullopt;
    return parseIsoDateTime(textForm(v));
}

// A time of 14:30 at +02:00 is written as 12:30 with "Z". Local time is tested first, because
// converting it would lose the zone-less form that reads back as local.
QString isoDateTime(const QDateTime &dt) {
    if (!dt.isValid()) return QString();
    if (dt.timeSpec() == Qt::LocalTime) return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// An invalid date-time is written as null as well, not as an empty text.
QJsonValue isoOrNull(const std::optional<QDateTime> &dt) {
    if (!dt || !dt->isValid()) return QJsonValue(QJsonValue::Null);
    return isoDateTime(*dt);
}

QJsonValue decodeJson(const QString &text) {
    QJsonParseError err{};
    // Wrap the text so that a bare value ("5", "\"x\"") decodes too.
    const QByteArray wrapped = "[" + text.toUtf8() + "]";
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    // The size test refuses what only the brackets made valid: an empty text gives [] and "1,2"
    // gives two elements. The text "null" decodes to Null, which differs from Undefined.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return doc.array().at(0);
}

QString compactJson(const QJsonArray &a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

QString compactJson(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Null keeps the key in the written map; inserting Undefined into a QJsonObject would remove it.
QJsonValue orNull(const std::optional<QString> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<double> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue orNull(const std::optional<qint64> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<qint64> optWholeInteger(const FieldValue &v, QAnyStringView field) {
    if (isAbsent(v)) return std::nullopt;
    if (!v.isDouble()) throw MapReadError(field, QStringLiteral("an integer"));
    const double d = v.toDouble();
    // 3.0 passes and 3.5 raises, where integerOr would cut it to 3.
    if (std::isfinite(d) && std::trunc(d) != d) throw MapReadError(field, QStringLiteral("an integer"));
    return jsonInteger(v);
}

// Differs from integerOrIntegerText only for numbers, which are cut instead of refused: 12.5 gives
// 12, while the text "12.5" still gives none.
std::optional<qint64> truncatedIntegerOrIntegerText(const FieldValue &v) {
    if (isAbsent(v)) return std::nullopt;
    if (v.isDouble()) return jsonInteger(v);
    return parseIntegerText(textForm(v));
}

bool flagTrueUnlessZeroStrict(const FieldValue &v, QAnyStringView field) {
    const std::optional<qint64> n = optWholeInteger(v, field);
    // None means absent here, since a wrong kind has already thrown.
    return !n || *n != 0;
}

std::optional<int> portInRange(const std::optional<qint64> &n) {
    // The range is checked on the 64-bit value before narrowing, so 4294967376 (2^32 + 80) is
    // refused and cannot wrap to port 80.
    if (!n || *n < 1 || *n > 65535) return std::nullopt;
    return static_cast<int>(*n);
}

QString trimmedTextOf(const QJsonObject &m, QLatin1StringView key) { return textForm(get(m, key)).trimmed(); }

QJsonValue get(const QJsonObject &m, QLatin1StringView key) {
    const QJsonValue v = m.value(key);
    return qtAbsent(v) ? QJsonValue(QJsonValue::Undefined) : v;
}

QString trimmedTextOf(const FieldMap &m, QLatin1StringView key) { return textForm(get(m, key)).trimmed(); }

} // namespace mapread
