#pragma once

// One value of a message from the master, whichever reader parsed it: a view
// over a simdjson document (the bytes of a snapshot or an event) or over a Qt
// JSON value (tests, maps built in code). Record readers read only through
// this view and the rules of MapReader.h, so the two readers cannot drift.
//
// Numbers read the way Qt's reader stores them, so that a document read either
// way gives the same state: a whole real in the 64-bit range (12.0, 1e2) is the
// integer it names, integers of 2^63 and above are reals. The view still knows
// when an integer was written as a real (isWholeReal) and when a number was an
// unsigned integer beyond the signed range (isUnsigned).
//
// A view into a document stays valid while that document (ParsedJson) lives.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

class FieldList;
class FieldMap;

class FieldValue {
public:
    enum class Kind : unsigned char {
        missing,
        null,
        boolean,
        integer,
        unsignedInteger,
        real,
        text,
        list,
        map
    };

    FieldValue() = default;
    // The Qt adapter: the same rules over a value Qt's reader made.
    FieldValue(const QJsonValue &v); // NOLINT(google-explicit-constructor): an adapter by design
    FieldValue(QJsonValue::Type t)
        : FieldValue(QJsonValue(t)) {} // NOLINT(google-explicit-constructor)
    FieldValue(QJsonValueConstRef v)
        : FieldValue(QJsonValue(v)) {} // NOLINT(google-explicit-constructor)
    FieldValue(const QJsonValueRef &v)
        : FieldValue(QJsonValue(v)) {} // NOLINT(google-explicit-constructor)
    FieldValue(const QJsonObject &o)
        : FieldValue(QJsonValue(o)) {} // NOLINT(google-explicit-constructor)
    FieldValue(const QJsonArray &a)
        : FieldValue(QJsonValue(a)) {} // NOLINT(google-explicit-constructor)

    Kind kind() const { return _kind; }

    // The QJsonValue vocabulary, with Qt's meanings: every number is a
    // "double", missing is "undefined".
    bool isUndefined() const { return _kind == Kind::missing; }
    bool isNull() const { return _kind == Kind::null; }
    bool isBool() const { return _kind == Kind::boolean; }
    bool isDouble() const {
        return _kind == Kind::integer || _kind == Kind::unsignedInteger || _kind == Kind::real;
    }
    bool isString() const { return _kind == Kind::text; }
    bool isArray() const { return _kind == Kind::list; }
    bool isObject() const { return _kind == Kind::map; }

    // An integer that the message wrote with a fraction or an exponent (7.0,
    // 1e2). Qt's reader cannot tell: a Qt value never is one.
    bool isWholeReal() const { return _wholeReal; }
    // A non-negative integer of 2^63 or more (read as a real, see above).
    bool isUnsigned() const { return _kind == Kind::unsignedInteger; }

    bool toBool() const { return _kind == Kind::boolean && _n.b; }
    double toDouble() const;
    // The integer, or a real that is whole and within the 64-bit range;
    // anything else gives def (QJsonValue::toInteger).
    qint64 toInteger(qint64 def = 0) const;
    QString toString() const;
    // The text compared with a Latin-1 literal without building a QString.
    bool textEquals(QLatin1StringView s) const;
    FieldList toArray() const;
    FieldMap toObject() const;

    // The same value as Qt's reader would have made it.
    QJsonValue toJsonValue() const;

    // True when the value lives in a simdjson document (not a Qt value).
    bool isDocumentView() const { return _fromDocument; }
    // The raw UTF-8 bytes of a text from a document; empty for a Qt value.
    std::string_view utf8() const { return _utf8; }

    // A document element (simdjson::dom::element), stored opaque so that
    // simdjson stays out of this header.
    struct DomHandle {
        alignas(void *) std::byte bytes[2 * sizeof(void *)];
    };
    static FieldValue fromDom(const DomHandle &element);

private:
    Kind _kind = Kind::missing;
    bool _wholeReal = false;
    bool _fromDocument = false;
    union {
        bool b;
        qint64 i;
        quint64 u;
        double d;
    } _n{.i = 0};
    std::string_view _utf8;
    DomHandle _dom{};
    // Only a Qt value's text, list or map: a document's values never build one.
    std::optional<QJsonValue> _qt;
};

// The elements of a list, in order.
class FieldList {
public:
    FieldList() = default;
    FieldList(QJsonArray a)
        : _qt(std::move(a)) {} // NOLINT(google-explicit-constructor): the Qt adapter
    static FieldList fromDom(const FieldValue::DomHandle &array);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

    class const_iterator {
    public:
        FieldValue operator*() const;
        const_iterator &operator++();
        bool operator==(const const_iterator &o) const;
        bool operator!=(const const_iterator &o) const { return !(*this == o); }

    private:
        friend class FieldList;
        const FieldList *_list = nullptr;
        // The index into a Qt list, or the document's own iterator.
        std::size_t _pos = 0;
        FieldValue::DomHandle _it{};
    };
    const_iterator begin() const;
    const_iterator end() const;

    QJsonArray toJsonArray() const;

private:
    bool _fromDocument = false;
    FieldValue::DomHandle _dom{};
    std::optional<QJsonArray> _qt;
};

// The fields of a map as a key table, read in one walk with a small hashed
// index beside it: a lookup (present or absent key) probes a slot or two
// rather than scanning every key. The last of duplicate keys wins, escaped
// keys match their text.
class FieldMap {
public:
    FieldMap() = default;
    FieldMap(const QJsonObject &o); // NOLINT(google-explicit-constructor): the Qt adapter
    static FieldMap fromDom(const FieldValue::DomHandle &object);

    // The value of a key; missing gives a missing value (null stays null).
    FieldValue value(QLatin1StringView key) const {
        if (!_overrides.isEmpty() || !_fromDocument) return _valueAside(key);
        const Entry *e = find(key);
        return e ? FieldValue::fromDom(e->value) : FieldValue();
    }
    // The same with null read as missing (mapread::get).
    FieldValue presentValue(QLatin1StringView key) const {
        FieldValue v = value(key);
        if (v.isNull()) v = FieldValue();
        return v;
    }
    // True when the key is there, null included.
    bool contains(QLatin1StringView key) const;
    // Gives the key another value in this table only (the message is left as
    // it is): readers normalise a field before a record reads it.
    void setValue(QLatin1StringView key, const FieldValue &v);
    // Every field once (the last of duplicates), in Qt's key order.
    QList<std::pair<QString, FieldValue>> fields() const;
    bool isDocumentView() const { return _fromDocument; }

    QJsonObject toJsonObject() const;
    // The same without the given keys (a tab's header without its lines).
    QJsonObject toJsonObjectWithout(std::initializer_list<QLatin1StringView> keys) const;
    // The same as compact JSON text: Qt's reader makes of it the map above,
    // for a fraction of the cost of building that map now.
    QByteArray toJsonTextWithout(std::initializer_list<QLatin1StringView> keys) const;

private:
    struct Entry {
        const char *key;
        std::size_t keySize;
        FieldValue::DomHandle value;
    };
    // Field names are short and mostly differ in length or in their first,
    // middle or last letter; a literal key is hashed at each lookup, so a few
    // letters it is.
    static quint32 keyHash(const char *key, std::size_t size) {
        if (size == 0) return 0;
        const quint32 h = quint32(size) * 0x9E3779B1u ^ quint32(quint8(key[0])) * 0x85EBCA77u ^
                          quint32(quint8(key[size / 2])) * 0xC2B2AE3Du ^
                          quint32(quint8(key[size - 1])) * 0x27D4EB2Fu;
        return h ^ (h >> 15);
    }
    static bool sameKey(const char *a, std::size_t aSize, const char *b, std::size_t bSize) {
        if (aSize != bSize) return false;
        if (aSize >= 8 && aSize <= 16) {
            // Two overlapping words cover the whole key.
            quint64 a0, b0, a1, b1;
            std::memcpy(&a0, a, 8);
            std::memcpy(&b0, b, 8);
            std::memcpy(&a1, a + aSize - 8, 8);
            std::memcpy(&b1, b + aSize - 8, 8);
            return a0 == b0 && a1 == b1;
        }
        return aSize == 0 || (a[0] == b[0] && std::memcmp(a, b, aSize) == 0);
    }
    const Entry *find(QLatin1StringView key) const {
        const std::size_t n = std::size_t(key.size());
        if (_slots.isEmpty()) return _scan(key);
        const quint32 mask = quint32(_slots.size() - 1);
        for (quint32 at = keyHash(key.data(), n) & mask;; at = (at + 1) & mask) {
            const quint16 slot = _slots[at];
            if (slot == 0) return nullptr;
            const Entry &e = _entries[slot - 1];
            if (sameKey(e.key, e.keySize, key.data(), n)) return &e;
        }
    }
    const Entry *_scan(QLatin1StringView key) const;
    FieldValue _valueAside(QLatin1StringView key) const;
    void _index(const Entry &entry, qsizetype at);

    bool _fromDocument = false;
    QVarLengthArray<Entry, 48> _entries;
    // Open addressing over the entries: each slot holds an entry's position
    // plus one (0 is empty); a power of two at least twice the key count.
    QVarLengthArray<quint16, 128> _slots;
    QList<std::pair<QLatin1StringView, FieldValue>> _overrides;
    std::optional<QJsonObject> _qt;
};

// A parsed JSON document: simdjson over the bytes with a parser reused across
// documents, or Qt's reader for what simdjson refuses (a lone surrogate escape,
// a raw control character, a byte-order mark, "1.", ".5", integers of 2^64 and
// more), which then reads the whole document with today's result.
class ParsedJson {
public:
    enum class Reader { none, simdjson, qt };

    // A document whose top level is a map or a list, as QJsonDocument::fromJson
    // takes it; anything else gives an invalid document.
    static ParsedJson parse(QByteArrayView bytes);
    // Any JSON value (a bare number or text too), as mapread::decodeJson.
    static ParsedJson parseValue(QByteArrayView bytes);

    ParsedJson();
    ParsedJson(ParsedJson &&) noexcept;
    ParsedJson &operator=(ParsedJson &&) noexcept;
    ParsedJson(const ParsedJson &) = delete;
    ParsedJson &operator=(const ParsedJson &) = delete;
    ~ParsedJson();

    bool isValid() const { return _reader != Reader::none; }
    Reader reader() const { return _reader; }
    // The top-level value; missing when invalid.
    FieldValue root() const { return _root; }
    // Why Qt's reader refused the bytes, when neither reader took them.
    const QString &errorString() const { return _error; }

    // The largest document that this thread's idle parsers can take without
    // growing, added up (their buffers are about 14 times that).
    static std::size_t keptParserCapacity();
    // How long a parser that read a big document (past a few MB) waits for
    // another before the first small document lets it go (10 s; tests
    // shorten it).
    static void setBigParserLinger(std::chrono::milliseconds linger);

    // A parser with its buffers (defined where simdjson is known).
    struct Slot;

private:
    std::unique_ptr<Slot> _slot;
    Reader _reader = Reader::none;
    FieldValue _root;
    QJsonValue _qtRoot;
    QString _error;
};

// A JSON text held in a field (modifiers_json, items_json, slots_json,
// days_json) decoded with the reader its message came through: a document's
// text with simdjson (Qt's reader as the fallback), a Qt value's text with
// Qt's reader. Any JSON value is taken; anything undecodable gives missing.
class NestedJson {
public:
    explicit NestedJson(const FieldValue &text);
    // A text taken from that field (trimmed, say), with the field's reader.
    NestedJson(const FieldValue &origin, const QString &text);
    // The decoded value; it stays valid while this object lives.
    const FieldValue &value() const { return _value; }

private:
    ParsedJson _doc;
    FieldValue _value;
};
