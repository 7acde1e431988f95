// The offline outbox: what it stores and when, its limit, the line-list replacement, loading (and moving
// an outbox left in the plain preferences), and a secure store that cannot be used.
#include "RequestsTestRig.h"

#include "utils/ZelvoClock.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace testkit;

namespace {

const QString storeKey = QStringLiteral("zelvo_satellite_outbox_v1");

QString itemsPath(const QString &table) { return QStringLiteral("/api/waiter/tables/%1/items").arg(table); }
QString firePath(const QString &table) { return QStringLiteral("/api/waiter/tables/%1/fire").arg(table); }

QJsonObject bodyWith(const QString &key) { return QJsonObject{{"idempotency_key", key}, {"device_id", "d"}}; }

QStringList keysOf(const OfflineOutbox &outbox) {
    QStringList keys;
    for (const OutboxEntry &entry : outbox.entries()) keys << entry.idempotencyKey;
    return keys;
}

QJsonArray storedArray(const Stores &stores) {
    const auto text = stores.secure->value(storeKey);
    return text ? QJsonDocument::fromJson(text->toUtf8()).array() : QJsonArray();
}

QString arrayText(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonObject storedEntry(const QString &key, const QString &path = QStringLiteral("/api/x")) {
    return QJsonObject{
        {"idempotency_key", key}, {"path", path}, {"body", bodyWith(key)}, {"created_at", "c"}};
}

bool enqueue(OfflineOutbox &outbox, const QString &key, const QString &path) {
    const auto changed = RequestsRig::run(outbox.enqueue(bodyWith(key), key, path));
    return changed && *changed;
}

} // namespace

class TestOfflineOutbox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { drainEvents(); }

    // The entry is in the secure store when enqueue returns, even with a store that answers later.
    void storedBeforeItReturns() {
        const ZelvoClock::Pin pin(QDateTime(QDate(2024, 3, 5), QTime(12, 30, 0)));
        Stores stores;
        stores.secure->setDelay(std::chrono::milliseconds(20));
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(enqueue(outbox, QStringLiteral(" k1 "), QStringLiteral(" /api/kds/orders/o1/bump ")));
        const QJsonArray stored = storedArray(stores);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).toObject(), (QJsonObject{{"idempotency_key", "k1"},
                                                       {"path", "/api/kds/orders/o1/bump"},
                                                       {"body", bodyWith(" k1 ")},
                                                       {"created_at", "2024-03-05T12:30:00.000"}}));
        QVERIFY(!stores.hasPref(storeKey));

        // A key already queued, or a blank one, changes nothing.
        const auto again =
            RequestsRig::run(outbox.enqueue(bodyWith("other"), QStringLiteral("k1"), "/api/y"));
        QVERIFY(again && !*again);
        const auto blank = RequestsRig::run(outbox.enqueue(bodyWith(""), QStringLiteral("  "), "/api/y"));
        QVERIFY(blank && !*blank);
        QCOMPARE(outbox.size(), 1);

        // Removal is by key; an empty outbox removes the stored key.
        const auto removed = RequestsRig::run(outbox.remove(QStringLiteral("k1")));
        QVERIFY(removed && *removed);
        QVERIFY(!stores.secure->contains(storeKey));
    }

    // Writes started together are stored in order: the last text stored holds every entry.
    void overlappingChangesAllStored() {
        Stores stores;
        stores.secure->setDelay(std::chrono::milliseconds(5));
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QList<Started<bool>> runs;
        for (int i = 0; i < 5; ++i)
            runs << start(
                outbox.enqueue(bodyWith(QString::number(i)), QString::number(i), "/api/kds/orders/o/bump"));
        QTRY_VERIFY(std::all_of(runs.cbegin(), runs.cend(), [](const Started<bool> &r) { return r.done(); }));
        QCOMPARE(storedArray(stores).size(), 5);
        const auto removed = start(outbox.remove(QStringLiteral("2")));
        const auto added =
            start(outbox.enqueue(bodyWith("5"), QStringLiteral("5"), "/api/kds/orders/o/bump"));
        QTRY_VERIFY(removed.done() && added.done());
        QStringList stored;
        for (const QJsonValue &entry : storedArray(stores)) stored << entry["idempotency_key"].toString();
        QCOMPARE(stored, (QStringList{"0", "1", "3", "4", "5"}));
    }

    void capacity() {
        Stores stores;
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        DebugCapture debug;
        for (int i = 0; i < 201; ++i)
            QVERIFY(enqueue(outbox, QStringLiteral("k%1").arg(i), "/api/kds/orders/o/bump"));
        QCOMPARE(outbox.size(), 200);
        QCOMPARE(outbox.entries().first().idempotencyKey, QStringLiteral("k1"));
        QCOMPARE(outbox.entries().last().idempotencyKey, QStringLiteral("k200"));
        QCOMPARE(storedArray(stores).size(), 200);
        QVERIFY(debug.containsText(
            QStringLiteral("Offline outbox full (200 entries): dropped the oldest queued write "
                           "/api/kds/orders/o/bump (key k0")));
    }

    // A newer line list of a table takes the place of the table's queued one only when no other write of
    // that table (a kitchen send fires what is unsent when it arrives) and no bump stands after it;
    // otherwise it waits at the end. Other tables' writes keep their order.
    void newerLineListReplacesOlder_data() {
        QTest::addColumn<QStringList>("queued"); // "key path", in order
        QTest::addColumn<QStringList>("kept");
        const QString a = itemsPath("A");
        QTest::newRow("two lists") << QStringList{"a1 " + a, "a2 " + a} << QStringList{"a2"};
        QTest::newRow("a kitchen send between")
            << QStringList{"a1 " + a, "fire " + firePath("A"), "a2 " + a} << QStringList{"a1", "fire", "a2"};
        QTest::newRow("a bump between") << QStringList{"a1 " + a, "bump /api/kds/orders/o1/bump", "a2 " + a}
                                        << QStringList{"a1", "bump", "a2"};
        QTest::newRow("a merge of lines between")
            << QStringList{"a1 " + a, "merge " + a + "/merge", "a2 " + a} << QStringList{"a1", "merge", "a2"};
        QTest::newRow("another table's writes between")
            << QStringList{"a1 " + a, "b1 " + itemsPath("B"), "bfire " + firePath("B"), "a2 " + a}
            << QStringList{"a2", "b1", "bfire"};
        QTest::newRow("three lists around a send")
            << QStringList{"a1 " + a, "fire " + firePath("A"), "a2 " + a, "a3 " + a}
            << QStringList{"a1", "fire", "a3"};
    }
    void newerLineListReplacesOlder() {
        QFETCH(QStringList, queued);
        QFETCH(QStringList, kept);
        Stores stores;
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        DebugCapture debug;
        for (const QString &write : queued) {
            const QStringList parts = write.split(u' ');
            QVERIFY(enqueue(outbox, parts.at(0), parts.at(1)));
        }
        QCOMPARE(keysOf(outbox), kept);
        QStringList stored;
        for (const QJsonValue &entry : storedArray(stores)) stored << entry["idempotency_key"].toString();
        QCOMPARE(stored, kept);
        const bool replaced = kept.size() < queued.size();
        QCOMPARE(
            debug.containsText(QStringLiteral("a newer line list for /api/waiter/tables/A/items replaces "
                                              "the queued one")),
            replaced);
    }

    void load_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("keys");
        QJsonArray many;
        QStringList first200;
        for (int i = 0; i < 250; ++i) {
            many.append(storedEntry(QStringLiteral("k%1").arg(i)));
            if (i < 200) first200 << QStringLiteral("k%1").arg(i);
        }
        QTest::newRow("250 valid: the first 200") << arrayText(many) << first200;
        QJsonObject noBody = storedEntry("k2");
        noBody.remove("body");
        QJsonObject listBody = storedEntry("k3");
        listBody["body"] = QJsonArray{1};
        QJsonObject blankPath = storedEntry("k4", QStringLiteral("  "));
        QTest::newRow("invalid entries dropped")
            << arrayText({storedEntry("k1"), noBody, listBody, blankPath, QJsonValue(7), storedEntry("k5")})
            << QStringList{"k1", "k5"};
        QTest::newRow("first entry of a key wins")
            << arrayText(
                   {storedEntry("k1", "/api/first"), storedEntry("k1", "/api/second"), storedEntry("k2")})
            << QStringList{"k1", "k2"};
        QTest::newRow("numeric key as text")
            << arrayText({QJsonObject{{"idempotency_key", 42}, {"path", "/api/x"}, {"body", QJsonObject{}}}})
            << QStringList{"42"};
        // These leave the outbox as it was: it holds "before".
        QTest::newRow("not a list") << QStringLiteral(R"({"idempotency_key":"k1"})") << QStringList{"before"};
        QTest::newRow("not JSON") << QStringLiteral("[{") << QStringList{"before"};
        QTest::newRow("blank") << QStringLiteral("  ") << QStringList{"before"};
    }
    void load() {
        QFETCH(QString, stored);
        QFETCH(QStringList, keys);
        Stores stores;
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(enqueue(outbox, "before", "/api/x"));
        stores.secure->setValue(storeKey, stored);
        DebugCapture debug;
        QVERIFY(RequestsRig::run(outbox.load()));
        QCOMPARE(keysOf(outbox), keys);
        if (QByteArray(QTest::currentDataTag()) == "not JSON")
            QVERIFY(debug.anyLineStartsWith(
                QStringLiteral("[ZelvoSatelliteClient] Failed loading offline outbox: ")));
    }

    void loadRebuildsEntries() {
        const ZelvoClock::Pin pin(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
        Stores stores;
        stores.secure->setValue(storeKey, arrayText({QJsonObject{{"idempotency_key", " k1 "},
                                                                 {"path", " /api/kds/orders/o/bump "},
                                                                 {"body", QJsonObject{{"order_id", "o"}}}}}));
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(RequestsRig::run(outbox.load()));
        QCOMPARE(outbox.size(), 1);
        const OutboxEntry entry = outbox.entries().first();
        QCOMPARE(entry.idempotencyKey, QStringLiteral("k1"));
        QCOMPARE(entry.path, QStringLiteral("/api/kds/orders/o/bump"));
        QCOMPARE(entry.body, (QJsonObject{{"order_id", "o"}}));
        QCOMPARE(entry.createdAt, QStringLiteral("2024-03-05T09:00:00.000"));
    }

    // An outbox an older version left in the plain preferences moves to the secure store.
    void plainLeftoverMoves() {
        Stores stores;
        const QString text = arrayText({storedEntry("k1"), storedEntry("k2")});
        stores.setPref(storeKey, text);
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(RequestsRig::run(outbox.load()));
        QCOMPARE(keysOf(outbox), (QStringList{"k1", "k2"}));
        QCOMPARE(stores.secure->value(storeKey), std::optional<QString>(text));
        QVERIFY(!stores.hasPref(storeKey));
        QVERIFY(!outbox.isMemoryOnly());
    }

    // Without a usable secure store the outbox lives in memory for the run, says so once, and never writes a
    // body to the plain preferences.
    void secureStoreUnusable_data() {
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("no secret service")
            << true << true << QStringLiteral("Failed loading offline outbox: ");
        QTest::newRow("writes refused")
            << false << true << QStringLiteral("Failed persisting offline outbox: ");
    }
    void secureStoreUnusable() {
        QFETCH(bool, failReads);
        QFETCH(bool, failWrites);
        QFETCH(QString, firstLine);
        Stores stores;
        stores.secure->setFailReads(failReads);
        stores.secure->setFailWrites(failWrites);
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        DebugCapture debug;
        QVERIFY(RequestsRig::run(outbox.load()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(enqueue(outbox, QStringLiteral("k%1").arg(i), itemsPath(QString::number(i))));
        QVERIFY(outbox.isMemoryOnly());
        QCOMPARE(outbox.size(), 3);
        QVERIFY(!stores.hasPref(storeKey));
        QVERIFY(!stores.secure->contains(storeKey));
        QVERIFY(debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] ") + firstLine));
        QCOMPARE(debug.countContaining(QStringLiteral("queued writes will not survive a restart")), 1);
        // A store that could not be read is never written (it may hold an outbox this run did not see);
        // one that refused a write is tried again at the next change.
        const int operations = stores.secure->operationCount();
        QVERIFY(enqueue(outbox, QStringLiteral("k9"), "/api/x"));
        QCOMPARE(stores.secure->operationCount() > operations, !failReads);
    }

    // A store that refuses the outbox once it grows past its size limit: the stored copy is cleared at the
    // switch to memory, every later change tries the store again, and the outbox is stored again once it
    // fits. A restart at any point never replays a write the replay already took.
    void storeRefusingTheGrownOutboxIsClearedThenTriedAgain() {
        Stores stores;
        stores.secure->setValue(storeKey, arrayText({storedEntry("k1"), storedEntry("k2")}));
        const qsizetype twoEntries = stores.secure->value(storeKey)->size();
        stores.secure->setMaxValueLength(twoEntries + 40);
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(RequestsRig::run(outbox.load()));
        QCOMPARE(keysOf(outbox), (QStringList{"k1", "k2"}));

        QVERIFY(enqueue(outbox, QStringLiteral("k3"), "/api/x"));
        QVERIFY(outbox.isMemoryOnly());
        // The copy that no longer matches is gone: a restart now replays nothing twice.
        QVERIFY(!stores.secure->contains(storeKey));
        OfflineOutbox restarted(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(RequestsRig::run(restarted.load()));
        QVERIFY(restarted.isEmpty());

        // The replay took k1: the two left fit and are stored again.
        QVERIFY(RequestsRig::run(outbox.remove(QStringLiteral("k1"))));
        QVERIFY(!outbox.isMemoryOnly());
        QStringList stored;
        for (const QJsonValue &entry : storedArray(stores)) stored << entry["idempotency_key"].toString();
        QCOMPARE(stored, (QStringList{"k2", "k3"}));
        QVERIFY(RequestsRig::run(outbox.remove(QStringLiteral("k2"))));
        QVERIFY(RequestsRig::run(outbox.remove(QStringLiteral("k3"))));
        QVERIFY(!stores.secure->contains(storeKey));
    }

    // A plain leftover that cannot move is replayed from memory, left in place until the outbox is empty,
    // then removed so it is never replayed twice.
    void plainLeftoverWithoutSecureStore() {
        Stores stores;
        stores.setPref(storeKey, arrayText({storedEntry("k1"), storedEntry("k2")}));
        stores.secure->setFailReads(true);
        stores.secure->setFailWrites(true);
        OfflineOutbox outbox(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure));
        QVERIFY(RequestsRig::run(outbox.load()));
        QCOMPARE(keysOf(outbox), (QStringList{"k1", "k2"}));
        QVERIFY(RequestsRig::run(outbox.remove("k1")));
        QVERIFY(stores.hasPref(storeKey));
        QCOMPARE(stores.pref(storeKey).toString(), arrayText({storedEntry("k1"), storedEntry("k2")}));
        QVERIFY(RequestsRig::run(outbox.remove("k2")));
        QVERIFY(!stores.hasPref(storeKey));
    }
};

QTEST_GUILESS_MAIN(TestOfflineOutbox)
#include "tst_offlineoutbox.moc"
