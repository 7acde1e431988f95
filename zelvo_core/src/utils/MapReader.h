#pragma once

// The one set of rules for reading the master's maps. Every record reads its
// fields through these helpers so that a rule (what counts as absent, how a
// real lands in an integer field, which values count as true) lives in one
// place.

#include <QAnyStringView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include "utils/FieldValue.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

// Raised by a record reader when a field holds a value of the wrong kind.
// Callers that read lists catch it per item and go on with the others.
class MapReadError : public std::runtime_error {
public:
    MapReadError(QAnyStringView field, const QString &expected);
    const QString &field() const { return _field; }

private:
    QString _field;
};

namespace mapread {

// --- presence -------------------------------------------------------------

// A key is absent when it is missing or its value is null.
bool isAbsent(const FieldValue &v);
bool has(const QJsonObject &m, const QString &key);
// The value, or Undefined when absent.
QJsonValue get(const QJsonObject &m, const QString &key);
// The first present value of a key chain (the second key is only read when the
// first is absent), or Undefined.
QJsonValue first(const QJsonObject &m, std::initializer_list<QLatin1StringView> keys);

// --- text -----------------------------------------------------------------

// The text form of a value: a text as it is, an integer in plain digits, a real
// in its shortest form (with ".0" when whole), a boolean as true/false. Lists
// and maps give their compact JSON text. Absent gives a null QString.
QString textForm(const FieldValue &v);
std::optional<QString> optText(const FieldValue &v);
QString textOr(const FieldValue &v, const QString &def);
// Trimmed text form; blank or absent gives none.
std::optional<QString> trimmedText(const FieldValue &v);
// The trimmed text form of a key's value; empty when absent.
QString trimmedTextOf(const QJsonObject &m, QLatin1StringView key);

// --- numbers ----------------------------------------------------------------
// "Strict" readers take a number only: absent gives the default, any other kind
// raises MapReadError(field). "Lenient" readers also take numeric text (blanks
// around it ignored); unparsable text or any other kind gives the default.
// Non-finite text ("nan", "inf") never parses.

bool isNumber(const FieldValue &v);
double requiredNumber(const FieldValue &v, QAnyStringView field);
double numberOr(const FieldValue &v, double def, QAnyStringView field);
std::optional<double> optNumber(const FieldValue &v, QAnyStringView field);

// Real truncated toward zero, saturated to the 64-bit range.
qint64 truncToInt64(double d);
qint64 integerOr(const FieldValue &v, qint64 def, QAnyStringView field);
std::optional<qint64> optInteger(const FieldValue &v, QAnyStringView field);

std::optional<double> parseNumberText(const QString &text);
std::optional<qint64> parseIntegerText(const QString &text);
double lenientNumberOr(const FieldValue &v, double def);
std::optional<double> lenientOptNumber(const FieldValue &v);
qint64 lenientIntegerOr(const FieldValue &v, qint64 def);
std::optional<qint64> lenientOptInteger(const FieldValue &v);
// An integer value unchanged; any other value's text form parsed as a decimal
// integer (blanks ignored); none when it does not parse.
std::optional<qint64> integerOrIntegerText(const FieldValue &v);

// Saturating arithmetic for values that come from the master.
qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSub(qint64 a, qint64 b);
qint64 saturatingMul(qint64 a, qint64 b);

// --- flags ------------------------------------------------------------------

// Equal to the number 1 (1 or 1.0) or true; anything else is false.
bool flagOneOrTrue(const FieldValue &v);
// True unless the number 0 (or false); absent gives true.
bool flagTrueUnlessZero(const FieldValue &v);
// False only for the boolean false (and, with zeroIsFalse, the number 0);
// anything else, absent included, is true.
bool flagFalseOnlyForFalse(const FieldValue &v, bool zeroIsFalse);
// True only for the boolean true.
bool flagTrueOnlyForTrue(const FieldValue &v);
// The settings reading: a boolean; a number other than 0; the texts "true"/"1"
// or "false"/"0" after trimming and lower-casing; anything else keeps def.
bool settingsFlag(const FieldValue &v, bool def);

// Flags written by order lines, products and tickets.
inline int flagToInt(bool b) { return b ? 1 : 0; }

// --- date-times -------------------------------------------------------------

// The text form parsed as ISO-8601; without a zone it is local time. Invalid or
// absent gives none.
std::optional<QDateTime> dateTime(const FieldValue &v);
std::optional<QDateTime> parseIsoDateTime(const QString &text);
// ISO-8601 with milliseconds; local times carry no zone, UTC and offset times
// are written in UTC with "Z".
QString isoDateTime(const QDateTime &dt);
// A date-time value for a map: its ISO text, or null when none.
QJsonValue isoOrNull(const std::optional<QDateTime> &dt);

// --- JSON text ---------------------------------------------------------------

// Decodes JSON text; anything undecodable gives Undefined.
QJsonValue decodeJson(const QString &text);
QString compactJson(const QJsonArray &a);
QString compactJson(const QJsonObject &o);

// Writing helpers for optional fields.
QJsonValue orNull(const std::optional<QString> &v);
QJsonValue orNull(const std::optional<double> &v);
QJsonValue orNull(const std::optional<qint64> &v);

// --- enumerations -----------------------------------------------------------

// True when every character of the text is ASCII: lower-casing and trimming
// it are then byte-wise.
bool isAsciiText(QStringView text);
// The text equals the lower-case ASCII name once its letters A-Z are lowered.
bool equalsLoweredAscii(QStringView text, const char *name);

// Reads an enumeration by member name or alias: lower-cases the text (and trims
// it when asked), compares it whole with the table, else gives def. Never fails.
// An ASCII text (what the master sends) is compared in place, without
// building its lower-cased copy.
template <typename E>
E enumFromText(const std::optional<QString> &text, bool trim,
               std::initializer_list<std::pair<const char *, E>> table, E def) {
    if (!text) return def;
    if (isAsciiText(*text)) {
        const QStringView t = trim ? QStringView(*text).trimmed() : QStringView(*text);
        for (const auto &[name, member] : table) {
            if (equalsLoweredAscii(t, name)) return member;
        }
        return def;
    }
    QString t = text->toLower();
    if (trim) t = t.trimmed();
    for (const auto &[name, member] : table) {
        if (t == QLatin1String(name)) return member;
    }
    return def;
}

// The same reading of a field's value: a document's short ASCII text is
// handed to the reader as a view on the stack, so that no QString is built
// for a text that is only compared. Any other value goes as its text form.
template <typename E> E enumFromField(const FieldValue &v, E (*fromText)(const std::optional<QString> &)) {
    const std::string_view bytes = v.utf8();
    if (v.isString() && v.isDocumentView() && bytes.size() <= 64) {
        char16_t units[64];
        bool ascii = true;
        for (std::size_t i = 0; i < bytes.size() && ascii; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            ascii = c < 0x80;
            units[i] = char16_t(c);
        }
        if (ascii)
            return fromText(
                QString::fromRawData(reinterpret_cast<const QChar *>(units), qsizetype(bytes.size())));
    }
    return fromText(optText(v));
}

// --- integers of the floor plan -------------------------------------------

// A whole number only: absent gives none; a number with a fraction, a text or
// a boolean raises MapReadError(field). Qt stores a whole real (1.0) as the
// integer 1, so it reads as that integer.
std::optional<qint64> optWholeInteger(const FieldValue &v, QAnyStringView field);
// A number truncated toward zero; absent gives none; any other value's text
// form parsed as a decimal integer (blanks ignored), none when it does not
// parse. Never fails.
std::optional<qint64> truncatedIntegerOrIntegerText(const FieldValue &v);

// --- strict flags -----------------------------------------------------------

// True unless the integer 0; absent gives true. The value must be a whole
// number: a fraction, a text or a boolean raises MapReadError(field). Qt keeps a
// whole real (1.0) as an integer, so it is accepted.
bool flagTrueUnlessZeroStrict(const FieldValue &v, QAnyStringView field);

// --- ports ------------------------------------------------------------------

// A port read from the network: the value when it is in 1..65535, else none
// (a link record then takes its default port rather than dialling port 0 or a
// wrapped-around number).
std::optional<int> portInRange(const std::optional<qint64> &n);

// --- lookups by a literal key -----------------------------------------------

// get() for a key written as a literal ("table_id"_L1): the same value, looked
// up without building a QString for the key (records read tens of thousands of
// fields from one snapshot). Every record reads its fields this way.
QJsonValue get(const QJsonObject &m, QLatin1StringView key);

// The same over a record's key table, whichever reader made it: the one form
// every record reader uses.
inline FieldValue get(const FieldMap &m, QLatin1StringView key) { return m.presentValue(key); }
inline FieldValue first(const FieldMap &m, std::initializer_list<QLatin1StringView> keys) {
    for (const QLatin1StringView k : keys) {
        FieldValue v = m.presentValue(k);
        if (!v.isUndefined()) return v;
    }
    return FieldValue();
}
QString trimmedTextOf(const FieldMap &m, QLatin1StringView key);

} // namespace mapread
