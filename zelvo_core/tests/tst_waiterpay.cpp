/*
 * Checks how the waiter payment settings are read from JSON, written back and turned into two
 * answers: whether payment is usable at all, and whether a given method is allowed. The settings
 * are eight independent flags, so fromBits() maps a number from 0 to 255 to each combination and
 * two tests loop over all of them. Reading is tested with raw JSON values through map() and
 * fromMap, while the rules on methods start from values built with copyWith. The last tests cover
 * partial updates, where new keys are laid over the map of the current value.
 */
#include "models/settings/WaiterPayConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// A map from JSON text, so that rows show exactly what the master sends.
QJsonObject map(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// One bit per flag, in the order below, and every flag is set, so no default shows through. For
// example 193 = 1 + 64 + 128 turns on payment, tips and all waiters, and turns the other five off.
WaiterPayConfig fromBits(int bits) {
    return WaiterPayConfig().copyWith({
        .waiterPayEnabled = bool(bits & 1),
        .waiterPayAllowCash = bool(bits & 2),
        .waiterPayAllowCard = bool(bits & 4),
        .waiterPayAllowMixed = bool(bits & 8),
        .waiterPayAutoPrintReceipt = bool(bits & 16),
        .waiterPayRequireOpenShift = bool(bits & 32),
        .waiterPayEnableTips = bool(bits & 64),
        .waiterPayAllowAllWaiters = bool(bits & 128),
    });
}
} // namespace

class TestWaiterPay : public QObject {
    Q_OBJECT
private slots:
    void emptyMapIsTheDefault() {
        const WaiterPayConfig c = WaiterPayConfig::fromMap({});
        QVERIFY(c == WaiterPayConfig::defaults());
        // Equal values must hash alike, or lookups in a QHash or QSet would miss them.
        QCOMPARE(qHash(c), qHash(WaiterPayConfig::defaults()));
        QVERIFY(!c.waiterPayEnabled());
        QVERIFY(c.waiterPayAllowCash() && c.waiterPayAllowCard() && c.waiterPayAllowMixed());
        QVERIFY(c.waiterPayAutoPrintReceipt() && c.waiterPayRequireOpenShift());
        QVERIFY(!c.waiterPayEnableTips() && !c.waiterPayAllowAllWaiters());
        // The three method flags are on by default, but payment itself is off, and that alone
        // decides.
        QVERIFY(!c.isEffectivelyEnabled());
    }

    // The settings reading, on a field whose default is false and on one
    // whose default is true, so that "keeps the default" is visible.
    void flagReading_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled"); // waiter_pay_enabled, default false
        QTest::addColumn<bool>("cash");    // waiter_pay_allow_cash, default true
        QTest::newRow("true") << "true" << true << true;
        // Any number other than zero is true, including negatives. The 0.5 row shows that the
        // value is not cut to an integer first, which would make it 0.
        QTest::newRow("1") << "1" << true << true;
        QTest::newRow("2") << "2" << true << true;
        QTest::newRow("-1") << "-1" << true << true;
        QTest::newRow("0.5") << "0.5" << true << true;
        // Four words are understood in text: 1, true, 0 and false, with case ignored. Blanks
        // around the word are dropped, as in "  TRUE ".
        QTest::newRow("text 1") << "\"1\"" << true << true;
        QTest::newRow("text TRUE padded") << "\"  TRUE \"" << true << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("0.0") << "0.0" << false << false;
        QTest::newRow("text 0") << "\"0\"" << false << false;
        QTest::newRow("text False") << "\"False\"" << false << false;
        // From here on the value can't be read as a flag, so each field keeps its own default and
        // the two columns differ. The text "2" belongs here although the number 2 is true.
        QTest::newRow("text yes") << "\"yes\"" << false << true;
        QTest::newRow("text on") << "\"on\"" << false << true;
        QTest::newRow("text no") << "\"no\"" << false << true;
        QTest::newRow("text 2") << "\"2\"" << false << true;
        QTest::newRow("empty text") << "\"\"" << false << true;
        QTest::newRow("list") << "[true]" << false << true;
        QTest::newRow("map") << "{\"a\":1}" << false << true;
        QTest::newRow("null") << "null" << false << true;
    }
    void flagReading() {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QFETCH(bool, cash);
        // The same raw JSON value goes under both keys, so any difference between the two results
        // comes from the defaults alone.
        const QString json =
            QStringLiteral("{\"waiter_pay_enabled\":%1,\"waiter_pay_allow_cash\":%1}").arg(value);
        const WaiterPayConfig c = WaiterPayConfig::fromMap(map(json));
        QCOMPARE(c.waiterPayEnabled(), enabled);
        QCOMPARE(c.waiterPayAllowCash(), cash);
    }

    void everyKeyIsRead() {
        // Each known key holds the opposite of its default, so one that was not read would keep
        // its default and break the equality. The unknown key must have no effect.
        const WaiterPayConfig c = WaiterPayConfig::fromMap(map(R"({
            "waiter_pay_enabled": true, "waiter_pay_allow_cash": false, "waiter_pay_allow_card": false,
            "waiter_pay_allow_mixed": false, "waiter_pay_auto_print_receipt": false,
            "waiter_pay_require_open_shift": false, "waiter_pay_enable_tips": true,
            "waiter_pay_allow_all_waiters": true, "unknown_key": false})"));
        QVERIFY(c == fromBits(1 | 64 | 128));
    }

    // Tips can come from two keys. The newer is tried first, then the older, then the default
    // false.
    void tips_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("tips");
        QTest::newRow("neither") << "{}" << false;
        QTest::newRow("only the older key") << R"({"enable_tips":true})" << true;
        QTest::newRow("older key as text") << R"({"enable_tips":" 1 "})" << true;
        // A readable false in the newer key is an answer, not a gap, so the older key's true is
        // not consulted.
        QTest::newRow("newer key wins") << R"({"enable_tips":true,"waiter_pay_enable_tips":false})" << false;
        QTest::newRow("newer key on") << R"({"enable_tips":false,"waiter_pay_enable_tips":1})" << true;
        // Text that can't be read counts as if the newer key were absent, and so does null in the
        // next row.
        QTest::newRow("unreadable newer key falls back")
            << R"({"enable_tips":true,"waiter_pay_enable_tips":"maybe"})" << true;
        QTest::newRow("null newer key falls back")
            << R"({"enable_tips":true,"waiter_pay_enable_tips":null})" << true;
        // With neither key readable the default false remains, and nothing is thrown.
        QTest::newRow("both unreadable") << R"({"enable_tips":"maybe","waiter_pay_enable_tips":[]})" << false;
    }
    void tips() {
        QFETCH(QString, json);
        QFETCH(bool, tips);
        QCOMPARE(WaiterPayConfig::fromMap(map(json)).waiterPayEnableTips(), tips);
    }

    void methods_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("allowed");
        // Payment off: no method, whatever its flag.
        QTest::newRow("off cash") << false << true << true << true << "cash" << false;
        QTest::newRow("off card") << false << true << true << true << "card" << false;
        QTest::newRow("off split") << false << true << true << true << "split" << false;
        QTest::newRow("off mixed") << false << true << true << true << "mixed" << false;
        // Payment on: each word follows its own flag only.
        QTest::newRow("cash on") << true << true << false << false << "cash" << true;
        QTest::newRow("cash off") << true << false << true << true << "cash" << false;
        // The method word is trimmed and its case ignored before it is compared.
        QTest::newRow("padded Cash") << true << true << false << false << "  Cash " << true;
        QTest::newRow("padded Cash, flag off") << true << false << true << true << "  Cash " << false;
        QTest::newRow("CARD on") << true << false << true << false << "CARD" << true;
        QTest::newRow("card off") << true << true << false << true << "card" << false;
        // "split" and "mixed" are two words for the same flag. Cash and card are off here, so
        // neither of them is needed for a mixed payment.
        QTest::newRow("split on") << true << false << false << true << "split" << true;
        QTest::newRow("mixed on") << true << false << false << true << "Mixed" << true;
        QTest::newRow("split off") << true << true << true << false << "split" << false;
        QTest::newRow("mixed off") << true << true << true << false << "mixed" << false;
        // An unknown word is refused even with every flag on, and so is an empty one.
        QTest::newRow("cheque") << true << true << true << true << "cheque" << false;
        QTest::newRow("empty") << true << true << true << true << "" << false;
        // The whole word has to match: "cashback" starts with "cash" but is not allowed by it.
        QTest::newRow("word inside a word") << true << true << true << true << "cashback" << false;
    }
    void methods() {
        QFETCH(bool, enabled);
        QFETCH(bool, cash);
        QFETCH(bool, card);
        QFETCH(bool, mixed);
        QFETCH(QString, method);
        QFETCH(bool, allowed);
        const WaiterPayConfig c = WaiterPayConfig().copyWith({.waiterPayEnabled = enabled,
                                                              .waiterPayAllowCash = cash,
                                                              .waiterPayAllowCard = card,
                                                              .waiterPayAllowMixed = mixed});
        QCOMPARE(c.isMethodAllowed(method), allowed);
    }

    void effectivelyEnabled() {
        // On exactly when payment is on and at least one method is allowed.
        for (int bits = 0; bits < 256; ++bits) {
            const WaiterPayConfig c = fromBits(bits);
            // 1 alone gives false because no method is allowed, 14 gives false because payment is
            // off, and 3 gives true. The other four flags must not change the answer.
            const bool expected = (bits & 1) && (bits & (2 | 4 | 8));
            // The message carries the failing number, which fromBits() turns back into the exact
            // combination.
            QVERIFY2(c.isEffectivelyEnabled() == expected, qPrintable(QString::number(bits)));
        }
    }

    void toMapOfDefault() {
        const QJsonObject m = WaiterPayConfig::defaults().toMap();
        const QStringList keys = {
            "waiter_pay_enabled",     "waiter_pay_allow_cash",         "waiter_pay_allow_card",
            "waiter_pay_allow_mixed", "waiter_pay_auto_print_receipt", "waiter_pay_require_open_shift",
            "waiter_pay_enable_tips", "waiter_pay_allow_all_waiters"};
        // Paired with keys by position, so both lists have to change together.
        const QList<bool> values = {false, true, true, true, true, true, false, false};
        // Catches a key written in addition to these eight, which the loop below would not notice.
        QCOMPARE(m.size(), keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QVERIFY2(m.value(keys[i]).isBool(), qPrintable(keys[i])); // true/false, never 1/0
            QCOMPARE(m.value(keys[i]).toBool(), values[i]);
        }
        // The older tips key is still read but never written.
        QVERIFY(!m.contains("enable_tips"));
    }

    void roundTrip() {
        for (int bits = 0; bits < 256; ++bits) {
            const WaiterPayConfig c = fromBits(bits);
            const WaiterPayConfig back = WaiterPayConfig::fromMap(c.toMap());
            QVERIFY2(back == c, qPrintable(QString::number(bits)));
            QCOMPARE(qHash(back), qHash(c));
            // Every field is its own: no two distinct values compare equal.
            if (bits > 0) QVERIFY(!(c == fromBits(bits - 1)));
        }
    }

    void overlayOnCurrentValue() {
        // How the client applies a snapshot carrying only some keys: the keys
        // it receives over the current value's map.
        const WaiterPayConfig current = WaiterPayConfig().copyWith({.waiterPayEnableTips = true});
        // Starting from the full map matters: an absent key is read as its default, so reading the
        // two received keys alone would turn tips back off.
        QJsonObject m = current.toMap();
        // Sent as the text "1" and the number 0 on purpose, since received values need not be JSON
        // booleans. insert() replaces the entry already in the map.
        m.insert("waiter_pay_enabled", "1");
        m.insert("waiter_pay_allow_card", 0);
        const WaiterPayConfig next = WaiterPayConfig::fromMap(m);
        QVERIFY(next == current.copyWith({.waiterPayEnabled = true, .waiterPayAllowCard = false}));
        QVERIFY(next.isMethodAllowed("cash"));
        QVERIFY(!next.isMethodAllowed("card"));
    }

    void copyWithKeepsOtherFields() {
        const WaiterPayConfig c = WaiterPayConfig::defaults().copyWith({.waiterPayAllowAllWaiters = true});
        QVERIFY(c.waiterPayAllowAllWaiters());
        // 2 to 32 are the five flags that are on by default, and 128 is the one just set. Payment
        // (1) and tips (64) stay off.
        QVERIFY(c == fromBits(2 | 4 | 8 | 16 | 32 | 128));
        QVERIFY(WaiterPayConfig::defaults().copyWith({}) == WaiterPayConfig::defaults());
    }
};

QTEST_GUILESS_MAIN(TestWaiterPay)
#include "tst_waiterpay.moc"
