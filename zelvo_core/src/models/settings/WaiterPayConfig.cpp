/*
 * Holds the waiter payment policy's map reading and writing, its changed copies and the questions
 * asked of it. Reading fills a default-built value key by key, with each default taken from the
 * shared defaults() value. The method flags count only together with the main switch, which both
 * isMethodAllowed and isEffectivelyEnabled test first.
 */
#include "models/settings/WaiterPayConfig.h"

#include "utils/MapReader.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {
// These names are the map format shared with the master: fromFields and toMap both use them, so
// changing one alters what is read and what is written.
constexpr auto keyEnabled = "waiter_pay_enabled"_L1;
constexpr auto keyAllowCash = "waiter_pay_allow_cash"_L1;
constexpr auto keyAllowCard = "waiter_pay_allow_card"_L1;
constexpr auto keyAllowMixed = "waiter_pay_allow_mixed"_L1;
constexpr auto keyAutoPrintReceipt = "waiter_pay_auto_print_receipt"_L1;
constexpr auto keyRequireOpenShift = "waiter_pay_require_open_shift"_L1;
constexpr auto keyEnableTips = "waiter_pay_enable_tips"_L1;
// Older masters announce tips under this key only.
constexpr auto keyLegacyEnableTips = "enable_tips"_L1;
constexpr auto keyAllowAllWaiters = "waiter_pay_allow_all_waiters"_L1;
} // namespace

const WaiterPayConfig &WaiterPayConfig::defaults() {
    static const WaiterPayConfig value;
    return value;
}

WaiterPayConfig WaiterPayConfig::fromFields(const FieldMap &map) {
    using mapread::get;
    using mapread::settingsFlag;
    const WaiterPayConfig &d = defaults();
    WaiterPayConfig c;
    c._waiterPayEnabled = settingsFlag(get(map, keyEnabled), d._waiterPayEnabled);
    c._waiterPayAllowCash = settingsFlag(get(map, keyAllowCash), d._waiterPayAllowCash);
    c._waiterPayAllowCard = settingsFlag(get(map, keyAllowCard), d._waiterPayAllowCard);
    c._waiterPayAllowMixed = settingsFlag(get(map, keyAllowMixed), d._waiterPayAllowMixed);
    c._waiterPayAutoPrintReceipt = settingsFlag(get(map, keyAutoPrintReceipt), d._waiterPayAutoPrintReceipt);
    c._waiterPayRequireOpenShift = settingsFlag(get(map, keyRequireOpenShift), d._waiterPayRequireOpenShift);
    // The newer key wins; the older one only counts when the newer is absent
    // or unreadable.
    const bool legacyTips = settingsFlag(get(map, keyLegacyEnableTips), d._waiterPayEnableTips);
    // The older key's result serves as the default here: with only "enable_tips" true, tips are
    // on; with the newer key false as well, they are off; with neither, the default false stands.
    c._waiterPayEnableTips = settingsFlag(get(map, keyEnableTips), legacyTips);
    c._waiterPayAllowAllWaiters = settingsFlag(get(map, keyAllowAllWaiters), d._waiterPayAllowAllWaiters);
    return c;
}

// Tips go out under the newer key even when they were read from the older one, so reading the
// result again gives the same value.
QJsonObject WaiterPayConfig::toMap() const {
    QJsonObject m;
    m.insert(keyEnabled, _waiterPayEnabled);
    m.insert(keyAllowCash, _waiterPayAllowCash);
    m.insert(keyAllowCard, _waiterPayAllowCard);
    m.insert(keyAllowMixed, _waiterPayAllowMixed);
    m.insert(keyAutoPrintReceipt, _waiterPayAutoPrintReceipt);
    m.insert(keyRequireOpenShift, _waiterPayRequireOpenShift);
    m.insert(keyEnableTips, _waiterPayEnableTips);
    m.insert(keyAllowAllWaiters, _waiterPayAllowAllWaiters);
    return m;
}

// Starts from a full copy, so a field left out below would silently ignore its change. An optional
// holding false is a real change: it switches the field off, unlike an empty one.
WaiterPayConfig WaiterPayConfig::copyWith(const Changes &changes) const {
    WaiterPayConfig c = *this;
    c._waiterPayEnabled = changes.waiterPayEnabled.value_or(_waiterPayEnabled);
    c._waiterPayAllowCash = changes.waiterPayAllowCash.value_or(_waiterPayAllowCash);
    c._waiterPayAllowCard = changes.waiterPayAllowCard.value_or(_waiterPayAllowCard);
    c._waiterPayAllowMixed = changes.waiterPayAllowMixed.value_or(_waiterPayAllowMixed);
    c._waiterPayAutoPrintReceipt = changes.waiterPayAutoPrintReceipt.value_or(_waiterPayAutoPrintReceipt);
    c._waiterPayRequireOpenShift = changes.waiterPayRequireOpenShift.value_or(_waiterPayRequireOpenShift);
    c._waiterPayEnableTips = changes.waiterPayEnableTips.value_or(_waiterPayEnableTips);
    c._waiterPayAllowAllWaiters = changes.waiterPayAllowAllWaiters.value_or(_waiterPayAllowAllWaiters);
    return c;
}

bool WaiterPayConfig::isMethodAllowed(const QString &method) const {
    // Needed because the method flags default to true: without this test, a default policy would
    // accept "cash" although payment is off.
    if (!_waiterPayEnabled) return false;
    const QString m = method.trimmed().toLower();
    if (m == u"cash") return _waiterPayAllowCash;
    if (m == u"card") return _waiterPayAllowCard;
    // Both words share one flag, so " Split " and "mixed" get the same answer. The mixed flag
    // stands alone: it can be true while cash and card are both false.
    if (m == u"split" || m == u"mixed") return _waiterPayAllowMixed;
    return false;
}

bool WaiterPayConfig::isEffectivelyEnabled() const {
    // A policy switched on with cash, card and mixed all false gives false, since no method would
    // pass isMethodAllowed.
    return _waiterPayEnabled && (_waiterPayAllowCash || _waiterPayAllowCard || _waiterPayAllowMixed);
}

// The defaulted operator== picks up a new field by itself, but this list, like the reader, the
// writer and copyWith, has to be extended by hand.
size_t qHash(const WaiterPayConfig &c, size_t seed) noexcept {
    return qHashMulti(seed, c.waiterPayEnabled(), c.waiterPayAllowCash(), c.waiterPayAllowCard(),
                      c.waiterPayAllowMixed(), c.waiterPayAutoPrintReceipt(), c.waiterPayRequireOpenShift(),
                      c.waiterPayEnableTips(), c.waiterPayAllowAllWaiters());
}
