/*
 * Turns JSON bytes into views that read the same whether simdjson or Qt parsed them. ParsedJson
 * tries simdjson first and hands the bytes to Qt when that fails; it owns the parser whose buffers
 * the document views point into. FieldValue sorts each element into a kind and keeps its number,
 * text or container handle, from which FieldList and FieldMap walk further down. Parsers come from
 * pools held per thread and go back when a ParsedJson is destroyed or assigned over, which ends
 * the life of its views. NestedJson applies the same parsing to a text found inside a field.
 */
#include "utils/FieldValue.h"

#include "utils/MapReader.h"

#include <QJsonDocument>
#include <QLocale>

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace dom = simdjson::dom;

namespace {

// The header reserves two pointers' worth of bytes without knowing simdjson's types. If one of
// them outgrew that, the memcpy in handleOf would write past the handle, so the build stops here
// instead.
static_assert(sizeof(dom::element) <= sizeof(FieldValue::DomHandle));
static_assert(sizeof(dom::array) <= sizeof(FieldValue::DomHandle));
static_assert(sizeof(dom::object) <= sizeof(FieldValue::DomHandle));
static_assert(sizeof(dom::array::iterator) <= sizeof(FieldValue::DomHandle));
// Copying an object out to bytes and back is defined only for trivially copyable types.
static_assert(std::is_trivially_copyable_v<dom::element> && std::is_trivially_copyable_v<dom::array> &&
              std::is_trivially_copyable_v<dom::object> &&
              std::is_trivially_copyable_v<dom::array::iterator>);

// The handle starts zeroed, so bytes beyond sizeof(T) are the same in each handle. The iterator
// comparison relies on this, as it compares the whole buffer.
template <typename T> FieldValue::DomHandle handleOf(const T &t) {
    FieldValue::DomHandle h{};
    std::memcpy(h.bytes, &t, sizeof(T));
    return h;
}

// T must be the type that was stored: the handle does not record whether it holds an element, an
// array, an object or an iterator.
template <typename T> T fromHandle(const FieldValue::DomHandle &h) {
    T t;
    std::memcpy(static_cast<void *>(&t), h.bytes, sizeof(T));
    return t;
}

// Qt's reader keeps a whole real within the signed 64-bit range as that integer.
bool qtKeepsAsInteger(double d) {
    // The upper bound is strict because 2^63 itself does not fit a qint64, and the cast in fromDom
    // would be undefined for it. 12.0 passes, 12.5 fails on trunc, and infinities and NaN fail on
    // isfinite.
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

// ---- FieldValue ----------------------------------------------------------------

FieldValue::FieldValue(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Null:
        _kind = Kind::null;
        break;
    case QJsonValue::Bool:
        _kind = Kind::boolean;
        _n.b = v.toBool();
        break;
    case QJsonValue::Double: {
        // Qt tells its integers from its reals only through toInteger.
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        // For 2.5 Qt returns the sentinel and d is 2.5, so the value is a real. A genuine -2^63
        // also returns the sentinel, and the comparison with d is what keeps it an integer.
        const qint64 n = v.toInteger(sentinel);
        const double d = v.toDouble();
        if (n != sentinel || d == -9223372036854775808.0) {
            _kind = Kind::integer;
            _n.i = n;
        } else {
            _kind = Kind::real;
            _n.d = d;
        }
        break;
    }
    case QJsonValue::String:
        _kind = Kind::text;
        _qt = v;
        break;
    case QJsonValue::Array:
        _kind = Kind::list;
        _qt = v;
        break;
    case QJsonValue::Object:
        _kind = Kind::map;
        _qt = v;
        break;
    case QJsonValue::Undefined:
        break;
    }
}

// The handle must hold a dom::element. For lists and maps it is replaced by a dom::array or
// dom::object handle, the form toArray and toObject pass on. The unchecked value_unsafe calls rest
// on the type just switched on.
FieldValue FieldValue::fromDom(const DomHandle &handle) {
    const auto e = fromHandle<dom::element>(handle);
    FieldValue out;
    out._fromDocument = true;
    out._dom = handle;
    switch (e.type()) {
    case dom::element_type::NULL_VALUE:
        out._kind = Kind::null;
        break;
    case dom::element_type::BOOL:
        out._kind = Kind::boolean;
        out._n.b = e.get_bool().value_unsafe();
        break;
    case dom::element_type::INT64:
        out._kind = Kind::integer;
        out._n.i = e.get_int64().value_unsafe();
        break;
    // simdjson reports this type only for integers too large for int64, so a small positive number
    // such as 7 arrives as INT64.
    case dom::element_type::UINT64:
        out._kind = Kind::unsignedInteger;
        out._n.u = e.get_uint64().value_unsafe();
        break;
    case dom::element_type::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        // 1e2 arrives as a double and is stored as integer 100 with _wholeReal set; 1e300 is whole
        // but out of range and stays a real.
        if (qtKeepsAsInteger(d)) {
            out._kind = Kind::integer;
            out._wholeReal = true;
            out._n.i = static_cast<qint64>(d);
        } else {
            out._kind = Kind::real;
            out._n.d = d;
        }
        break;
    }
    case dom::element_type::STRING:
        out._kind = Kind::text;
        // No copy is made: the view points at the unescaped text in the parser's buffer.
        out._utf8 = e.get_string().value_unsafe();
        break;
    case dom::element_type::ARRAY:
        out._kind = Kind::list;
        out._dom = handleOf(e.get_array().value_unsafe());
        break;
    case dom::element_type::OBJECT:
        out._kind = Kind::map;
        out._dom = handleOf(e.get_object().value_unsafe());
        break;
    }
    return out;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 gives 9007199254740992. A value that is no
// number gives 0, with no attempt to parse a text.
double FieldValue::toDouble() const {
    switch (_kind) {
    case Kind::integer:
        return double(_n.i);
    case Kind::unsignedInteger:
        return double(_n.u);
    case Kind::real:
        return _n.d;
    default:
        return 0;
    }
}

// An unsigned value of 2^63 or more gives def as well, since it has a kind of its own.
qint64 FieldValue::toInteger(qint64 def) const {
    // Reals here are never whole within the range (those are integers).
    return _kind == Kind::integer ? _n.i : def;
}

QString FieldValue::toString() const {
    if (_kind != Kind::text) return QString();
    return _fromDocument ? fromUtf8(_utf8) : _qt->toString();
}

// The document branch compares raw bytes. UTF-8 and Latin-1 agree on ASCII alone, so the literal
// has to be ASCII.
bool FieldValue::textEquals(QLatin1StringView s) const {
    if (_kind != Kind::text) return false;
    if (!_fromDocument) return _qt->toString() == s;
    return _utf8.size() == std::size_t(s.size()) && std::memcmp(_utf8.data(), s.data(), _utf8.size()) == 0;
}

FieldList FieldValue::toArray() const {
    if (_kind != Kind::list) return FieldList();
    return _fromDocument ? FieldList::fromDom(_dom) : FieldList(_qt->toArray());
}

// Each call on a document map walks its keys and builds the lookup table again, so keep the result
// when reading several fields.
FieldMap FieldValue::toObject() const {
    if (_kind != Kind::map) return FieldMap();
    return _fromDocument ? FieldMap::fromDom(_dom) : FieldMap(_qt->toObject());
}

QJsonValue FieldValue::toJsonValue() const {
    switch (_kind) {
    case Kind::missing:
        return QJsonValue(QJsonValue::Undefined);
    case Kind::null:
        return QJsonValue(QJsonValue::Null);
    case Kind::boolean:
        return QJsonValue(_n.b);
    case Kind::integer:
        return QJsonValue(_n.i);
    case Kind::unsignedInteger:
        // QJsonValue has no unsigned integer, so the number is rounded to a double: 2^64 - 1
        // becomes 2^64.
        return QJsonValue(double(_n.u));
    case Kind::real:
        return QJsonValue(_n.d);
    case Kind::text:
        return _fromDocument ? QJsonValue(fromUtf8(_utf8)) : *_qt;
    case Kind::list:
        // Converts the whole subtree by recursion through toJsonArray. The result owns its data
        // and may outlive the document.
        return _fromDocument ? QJsonValue(toArray().toJsonArray()) : *_qt;
    case Kind::map:
        return _fromDocument ? QJsonValue(toObject().toJsonObject()) : *_qt;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// ---- FieldList -----------------------------------------------------------------

FieldList FieldList::fromDom(const FieldValue::DomHandle &array) {
    // The handle must hold a dom::array, as FieldValue::fromDom stores it for a list, not the
    // element it came from.
    FieldList out;
    out._fromDocument = true;
    out._dom = array;
    return out;
}

qsizetype FieldList::size() const {
    if (!_fromDocument) return _qt ? _qt->size() : 0;
    return qsizetype(fromHandle<dom::array>(_dom).size());
}

// The iterator keeps a plain pointer to this list, so the list must outlive it. A range-for over
// v.toArray() meets this, because the loop keeps the temporary list alive.
FieldList::const_iterator FieldList::begin() const {
    const_iterator it;
    it._list = this;
    if (_fromDocument) it._it = handleOf(fromHandle<dom::array>(_dom).begin());
    return it;
}

FieldList::const_iterator FieldList::end() const {
    const_iterator it;
    it._list = this;
    if (_fromDocument) {
        it._it = handleOf(fromHandle<dom::array>(_dom).end());
    } else {
        it._pos = std::size_t(size());
    }
    return it;
}

// Each mode moves one of the two members and leaves the other at its initial value, so comparing
// both serves Qt lists and documents alike. A default list has begin and end at position 0.
bool FieldList::const_iterator::operator==(const const_iterator &o) const {
    return _pos == o._pos && std::memcmp(_it.bytes, o._it.bytes, sizeof(_it.bytes)) == 0;
}

FieldValue FieldList::const_iterator::operator*() const {
    // _qt is set whenever this is reached properly: a list without it has size 0, so its begin
    // equals its end.
    if (!_list->_fromDocument) return FieldValue(_list->_qt->at(qsizetype(_pos)));
    return FieldValue::fromDom(handleOf(*fromHandle<dom::array::iterator>(_it)));
}

FieldList::const_iterator &FieldList::const_iterator::operator++() {
    if (!_list->_fromDocument) {
        ++_pos;
    } else {
        // The handle is opaque bytes, so simdjson's iterator is rebuilt, advanced and stored
        // again.
        auto it = fromHandle<dom::array::iterator>(_it);
        ++it;
        _it = handleOf(it);
    }
    return *this;
}

QJsonArray FieldList::toJsonArray() const {
    if (!_fromDocument) return _qt.value_or(QJsonArray());
    QJsonArray out;
    for (const FieldValue &v : *this) out.append(v.toJsonValue());
    return out;
}

// ---- FieldMap ------------------------------------------------------------------

FieldMap::FieldMap(const QJsonObject &o)
    : _qt(o) {}

namespace {

// Past this many keys the positions no longer fit a slot: such a map is scanned.
constexpr qsizetype kMaxIndexedKeys = 0xFFFF;
// At or below this count _slots stays empty, which find takes as the signal to scan.
constexpr std::size_t kScannedKeys = 8;

} // namespace

// Walks the object once and records a pointer to each key and a handle to its value; values are
// decoded at lookup. Duplicate keys keep an entry each, in document order, and the lookup chooses
// the last.
FieldMap FieldMap::fromDom(const FieldValue::DomHandle &object) {
    FieldMap out;
    out._fromDocument = true;
    const auto o = fromHandle<dom::object>(object);
    const std::size_t count = o.size();
    // A handful of keys is scanned faster than it is indexed.
    const bool indexed = count > kScannedKeys && count <= std::size_t(kMaxIndexedKeys);
    if (indexed) {
        // Nine keys need at least 18 slots and get 32. A power of two lets a mask replace the
        // modulo, and a table at most half full guarantees an empty slot, without which the
        // open-ended probe loops in find and _index would not stop on an absent key.
        qsizetype slotCount = 16;
        while (slotCount < 2 * qsizetype(count)) slotCount *= 2;
        out._slots.resize(slotCount);
        // Zero marks an empty slot; a leftover value would be read as an entry position.
        std::fill(out._slots.begin(), out._slots.end(), quint16(0));
    }
    out._entries.reserve(qsizetype(count));
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string_view key = it.key();
        // The entry is appended before it is indexed, since slots refer to positions in _entries.
        out._entries.append(Entry{key.data(), key.size(), handleOf(it.value())});
        if (indexed) out._index(out._entries.back(), out._entries.size() - 1);
    }
    return out;
}

// Linear probing that wraps at the table's end. The hash and the step must match those in find, or
// stored keys would not be found. The position is stored plus one: entry 0 as 1, and the last
// possible entry, 65534, as 65535, the largest quint16.
void FieldMap::_index(const Entry &entry, qsizetype at) {
    const quint32 mask = quint32(_slots.size() - 1);
    for (quint32 i = keyHash(entry.key, entry.keySize) & mask;; i = (i + 1) & mask) {
        quint16 &slot = _slots[i];
        // A later duplicate takes the slot of the earlier one.
        if (slot == 0 ||
            sameKey(_entries[slot - 1].key, _entries[slot - 1].keySize, entry.key, entry.keySize)) {
            slot = quint16(at + 1);
            return;
        }
    }
}

const FieldMap::Entry *FieldMap::_scan(QLatin1StringView key) const {
    // From the end: the last of duplicate keys wins, as in Qt's reader.
    for (qsizetype i = _entries.size() - 1; i >= 0; --i) {
        const Entry &e = _entries[i];
        if (sameKey(e.key, e.keySize, key.data(), std::size_t(key.size()))) return &e;
    }
    return nullptr;
}

// The key's characters are not copied, so they must outlive the table, as a literal does. The
// first override also sends later value calls through _valueAside.
void FieldMap::setValue(QLatin1StringView key, const FieldValue &v) {
    for (auto &o : _overrides) {
        if (o.first == key) {
            o.second = v;
            return;
        }
    }
    _overrides.append({key, v});
}

// Overrides come first, so one holding a missing value hides the field of the message. A default
// map has neither document nor Qt object and gives missing.
FieldValue FieldMap::_valueAside(QLatin1StringView key) const {
    for (const auto &o : _overrides) {
        if (o.first == key) return o.second;
    }
    if (!_fromDocument) return _qt ? FieldValue(_qt->value(key)) : FieldValue();
    const Entry *e = find(key);
    return e ? FieldValue::fromDom(e->value) : FieldValue();
}

// An overridden key counts as present whatever its new value is, even a missing one.
bool FieldMap::contains(QLatin1StringView key) const {
    for (const auto &o : _overrides) {
        if (o.first == key) return true;
    }
    if (!_fromDocument) return _qt && _qt->contains(key);
    return find(key) != nullptr;
}

QList<std::pair<QString, FieldValue>> FieldMap::fields() const {
    // Qt's order (and its choice among duplicates) by going through it: this
    // walk is for small maps only.
    const QJsonObject o = toJsonObject();
    QList<std::pair<QString, FieldValue>> out;
    out.reserve(o.size());
    // These values are backed by Qt and stay usable after the document is gone, but they no longer
    // know how a number was written: 12.0 comes back as 12 with isWholeReal false.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) out.append({it.key(), FieldValue(it.value())});
    return out;
}

QJsonObject FieldMap::toJsonObject() const {
    QJsonObject out = _qt.value_or(QJsonObject());
    for (const Entry &e : _entries) {
        // Insert replaces an existing key, so going through the entries in order leaves the last
        // duplicate.
        out.insert(fromUtf8(std::string_view(e.key, e.keySize)), FieldValue::fromDom(e.value).toJsonValue());
    }
    // Overrides go last to win over the message. Inserting an undefined value removes the key from
    // a QJsonObject, so an override set to missing drops the field.
    for (const auto &o : _overrides) out.insert(o.first, o.second.toJsonValue());
    return out;
}

QJsonObject FieldMap::toJsonObjectWithout(std::initializer_list<QLatin1StringView> keys) const {
    const auto skipped = [&keys](QLatin1StringView key) {
        for (const QLatin1StringView k : keys) {
            if (k == key) return true;
        }
        return false;
    };
    if (!_fromDocument) {
        QJsonObject out = toJsonObject();
        for (const QLatin1StringView k : keys) out.remove(k);
        return out;
    }
    QJsonObject out;
    for (const Entry &e : _entries) {
        const QLatin1StringView key(e.key, qsizetype(e.keySize));
        // Skipping before the conversion avoids building a subtree that would be thrown away.
        if (skipped(key)) continue;
        out.insert(fromUtf8(std::string_view(e.key, e.keySize)), FieldValue::fromDom(e.value).toJsonValue());
    }
    for (const auto &o : _overrides) {
        if (!skipped(o.first)) out.insert(o.first, o.second.toJsonValue());
    }
    return out;
}

namespace {

void appendJsonText(QByteArray &out, std::string_view utf8) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// A document value as JSON text that Qt's reader reads back as the value
// toJsonValue gives: whole reals as integers, numbers beyond the signed range
// as reals, reals in their shortest exact form, duplicates in their order.
void appendJson(QByteArray &out, const FieldValue &v) {
    using Kind = FieldValue::Kind;
    switch (v.kind()) {
    case Kind::missing:
    case Kind::null:
        out += "null";
        return;
    case Kind::boolean:
        out += v.toBool() ? "true" : "false";
        return;
    case Kind::integer:
        out += QByteArray::number(v.toInteger());
        return;
    case Kind::unsignedInteger:
    case Kind::real:
        out += QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    case Kind::text:
        // Takes the raw bytes, which are empty for a Qt text, so v has to come from a document.
        appendJsonText(out, v.utf8());
        return;
    case Kind::list: {
        out += '[';
        bool firstElement = true;
        for (const FieldValue &e : v.toArray()) {
            if (!firstElement) out += ',';
            firstElement = false;
            appendJson(out, e);
        }
        out += ']';
        return;
    }
    case Kind::map:
        // Recurses through the map's own writer. The map was just built and has no overrides, so
        // it takes the direct path there.
        out += v.toObject().toJsonTextWithout({});
        return;
    }
}

} // namespace

QByteArray FieldMap::toJsonTextWithout(std::initializer_list<QLatin1StringView> keys) const {
    // Overrides may hold Qt values, which the direct writer cannot read, so such a map is built as
    // a Qt object first.
    if (!_fromDocument || !_overrides.isEmpty())
        return QJsonDocument(toJsonObjectWithout(keys)).toJson(QJsonDocument::Compact);
    QByteArray out;
    out.reserve(qsizetype(_entries.size()) * 24 + 2);
    out += '{';
    bool firstField = true;
    for (const Entry &e : _entries) {
        const QLatin1StringView key(e.key, qsizetype(e.keySize));
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        // A flag rather than the position decides on the comma, because the first entries may have
        // been skipped.
        if (!firstField) out += ',';
        firstField = false;
        appendJsonText(out, std::string_view(e.key, e.keySize));
        out += ':';
        appendJson(out, FieldValue::fromDom(e.value));
    }
    out += '}';
    return out;
}

// ---- ParsedJson ----------------------------------------------------------------

// A parser with its buffers, kept for the next document once this one is gone
// (a parser's buffers are as large as the largest document it has read).
struct ParsedJson::Slot {
    // The parser also owns the tree of its last document, and parsing again overwrites it. A slot
    // therefore serves one ParsedJson at a time.
    dom::parser parser;
};

namespace {

// Being thread_local, the pool needs no lock. A document destroyed on another thread leaves its
// parser in that thread's pool.
std::vector<std::unique_ptr<ParsedJson::Slot>> &freeSlots() {
    thread_local std::vector<std::unique_ptr<ParsedJson::Slot>> pool;
    return pool;
}

// A parser's buffers are about 14 times the largest document it has read. One
// that grew past a few MB (a big snapshot) is not kept for the life of the
// thread: it waits aside for another big document (a refresh storm reuses its
// buffers rather than fault in fresh ones each time) and goes with the first
// small document parsed once it has waited its while. At most a handful of
// small ones are kept (a document and a nested text are alive at once).
constexpr std::size_t kKeptParserCapacity = 4 * 1024 * 1024;
constexpr std::size_t kKeptParsers = 4;

// The time says when the parser was given back and has meaning only while slot is set.
struct BigParser {
    std::unique_ptr<ParsedJson::Slot> slot;
    std::chrono::steady_clock::time_point since;
};

BigParser &bigParser() {
    thread_local BigParser big;
    return big;
}

std::chrono::milliseconds &bigParserLinger() {
    thread_local std::chrono::milliseconds linger{10000};
    return linger;
}

// A null slot comes from a document that was moved from. Capacity is the document size the parser
// can take, not the memory it holds.
void giveBack(std::unique_ptr<ParsedJson::Slot> slot) {
    if (!slot) return;
    if (slot->parser.capacity() > kKeptParserCapacity) {
        // Replaces, and so frees, a big parser already waiting, and starts the wait afresh.
        bigParser() = {std::move(slot), std::chrono::steady_clock::now()};
        return;
    }
    auto &pool = freeSlots();
    // With the pool full, the slot is destroyed on return.
    if (pool.size() < kKeptParsers) pool.push_back(std::move(slot));
}

} // namespace

std::size_t ParsedJson::keptParserCapacity() {
    std::size_t total = bigParser().slot ? bigParser().slot->parser.capacity() : 0;
    for (const auto &slot : freeSlots()) total += slot->parser.capacity();
    return total;
}

// Changes the wait for the calling thread only, as the setting is thread_local.
void ParsedJson::setBigParserLinger(std::chrono::milliseconds linger) { bigParserLinger() = linger; }

ParsedJson::ParsedJson() = default;
ParsedJson::ParsedJson(ParsedJson &&) noexcept = default;
// The old parser goes back first, which ends the views into the old document. Without the
// self-assignment check the object would give its own parser away.
ParsedJson &ParsedJson::operator=(ParsedJson &&o) noexcept {
    if (this != &o) {
        giveBack(std::move(_slot));
        // The parser stays at its address when the pointer moves, so the views in _root remain
        // valid.
        _slot = std::move(o._slot);
        _reader = std::exchange(o._reader, Reader::none);
        _root = std::move(o._root);
        _qtRoot = std::move(o._qtRoot);
        _error = std::move(o._error);
    }
    return *this;
}

ParsedJson::~ParsedJson() { giveBack(std::move(_slot)); }

namespace {

// A big document takes the waiting big parser whatever its age. A small one leaves it alone but
// frees it once the wait is over: with 10 s, a small document after 3 s changes nothing and one
// after 12 s releases it. No timer runs, so a thread that parses nothing more keeps it.
std::unique_ptr<ParsedJson::Slot> takeSlot(std::size_t size) {
    BigParser &big = bigParser();
    if (big.slot) {
        if (size > kKeptParserCapacity) return std::move(big.slot);
        if (std::chrono::steady_clock::now() - big.since >= bigParserLinger()) big.slot.reset();
    }
    auto &pool = freeSlots();
    if (pool.empty()) return std::make_unique<ParsedJson::Slot>();
    // The parser returned last is reused first.
    std::unique_ptr<ParsedJson::Slot> s = std::move(pool.back());
    pool.pop_back();
    return s;
}

// No bytes are no document (and simdjson would copy from a null pointer).
simdjson::simdjson_result<dom::element> simdjsonParse(dom::parser &parser, QByteArrayView bytes) {
    if (bytes.isEmpty()) return simdjson::EMPTY;
    // simdjson copies the input into a padded buffer of its own, so the caller's bytes may go once
    // this returns.
    return parser.parse(bytes.data(), std::size_t(bytes.size()));
}

} // namespace

ParsedJson ParsedJson::parse(QByteArrayView bytes) {
    ParsedJson out;
    out._slot = takeSlot(std::size_t(bytes.size()));
    const auto result = simdjsonParse(out._slot->parser, bytes);
    if (!result.error()) {
        const dom::element root = result.value_unsafe();
        // Qt takes only a map or a list at the top; it decides the rest.
        if (root.is_object() || root.is_array()) {
            out._reader = Reader::simdjson;
            // The root points into the parser held by _slot, which must stay with this object as
            // long as the root is read.
            out._root = FieldValue::fromDom(handleOf(root));
            return out;
        }
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &err);
    if (err.error != QJsonParseError::NoError) {
        // _reader is still none here, which is what makes the document invalid.
        out._error = err.errorString();
        return out;
    }
    out._reader = Reader::qt;
    out._qtRoot = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    out._root = FieldValue(out._qtRoot);
    return out;
}

ParsedJson ParsedJson::parseValue(QByteArrayView bytes) {
    ParsedJson out;
    out._slot = takeSlot(std::size_t(bytes.size()));
    const auto result = simdjsonParse(out._slot->parser, bytes);
    if (!result.error()) {
        out._reader = Reader::simdjson;
        out._root = FieldValue::fromDom(handleOf(result.value_unsafe()));
        return out;
    }
    // Qt's reader takes a bare value only inside a list, as decodeJson does.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    // The wrapped text can parse without being one value: no bytes give [] and the text 1,2 gives
    // [1,2]. The size check below refuses both.
    wrapped.append('[').append(bytes).append(']');
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    if (err.error != QJsonParseError::NoError) {
        out._error = err.errorString();
        return out;
    }
    if (doc.array().size() != 1) {
        out._error = QStringLiteral("not one value");
        return out;
    }
    out._reader = Reader::qt;
    out._qtRoot = doc.array().at(0);
    out._root = FieldValue(out._qtRoot);
    return out;
}

// ---- NestedJson ----------------------------------------------------------------

NestedJson::NestedJson(const FieldValue &text) {
    if (mapread::isAbsent(text)) return;
    if (!text.isDocumentView()) {
        _value = FieldValue(mapread::decodeJson(mapread::textForm(text)));
        return;
    }
    // Most lines carry no options: their empty list needs no parser.
    if (text.isString() && text.utf8() == std::string_view("[]")) {
        _value = FieldValue(QJsonArray());
        return;
    }
    if (text.isString()) {
        // The outer document still holds its parser, so this parse draws another and leaves the
        // bytes being read intact.
        _doc = ParsedJson::parseValue(QByteArrayView(text.utf8().data(), qsizetype(text.utf8().size())));
    } else {
        // The UTF-8 bytes are a temporary that ends with this statement, which is fine since both
        // readers copy what they keep.
        _doc = ParsedJson::parseValue(mapread::textForm(text).toUtf8());
    }
    // The value may point into _doc, so the two are kept together in this object.
    _value = _doc.root();
}

// The field decides only which reader is used; the value comes from the given text alone.
NestedJson::NestedJson(const FieldValue &origin, const QString &text) {
    if (!origin.isDocumentView()) {
        _value = FieldValue(mapread::decodeJson(text));
        return;
    }
    _doc = ParsedJson::parseValue(text.toUtf8());
    _value = _doc.root();
}
