// Master announcements: reading them, listening on a loopback port, the sorted
// list and the pruning of silent masters.
#include "FakeAnnouncer.h"
#include "FakeMasterAnswers.h"
#include "SatelliteClientTestKit.h"
#include "link/DiscoveredMasters.h"
#include "link/DiscoveryMessages.h"
#include "link/MasterDiscovery.h"

#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace std::chrono_literals;

namespace {

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Starts from a complete announcement for port 8089 and edits it. The changes are inserted first,
// replacing a key already there, and the removals come last, so a key named in both lists ends up
// absent. A test can therefore spoil one field while the others stay valid.
QJsonObject announcementWith(std::initializer_list<std::pair<QString, QJsonValue>> changes,
                             std::initializer_list<QString> removed = {}) {
    QJsonObject object = fakemaster::announcement(8089, QStringLiteral("Chez Zelvo"));
    for (const auto &[key, value] : changes) object.insert(key, value);
    for (const QString &key : removed) object.remove(key);
    return object;
}

// The JSON names no time, so a test that cares about age sets the pinned clock before it builds
// and puts the record, or overrides discoveredAt with copyWith.
DiscoveredMasterPos master(const QString &ip, int port, const QString &storeName) {
    return DiscoveredMasterPos::fromJson(QJsonObject{{"ip", ip}, {"port", port}, {"store_name", storeName}},
                                         {});
}

QStringList keysOf(const QList<DiscoveredMasterPos> &list) {
    QStringList keys;
    for (const DiscoveredMasterPos &m : list) keys << DiscoveredMasters::keyOf(m);
    return keys;
}

} // namespace

// Fixture for the announcement reader, the listener and the list together. The discovery writes
// into the masters object it is given and reports through a callback, so the tests watch two
// things: what the list holds and how often the callback ran. init() builds a discovery without
// starting it; tests that need the socket call start() themselves.
class TestDiscovery : public QObject {
    Q_OBJECT

    DiscoveredMasters masters;
    // Runs of the change callback since init(). A direct masters.put() in a test does not add to
    // it, which is why the pruning tests can fill the list by hand and still compare exact counts.
    int changes = 0;
    // Declared after masters so that it is destroyed before the list it works on.
    std::unique_ptr<MasterDiscovery> discovery;

    // A listener on 127.0.0.1 at a port the system picks.
    void makeDiscovery(std::chrono::milliseconds prunePeriod = 5000ms,
                       std::chrono::milliseconds silenceLimit = 25000ms, quint16 port = 0) {
        MasterDiscovery::Options options;
        // With port 0 the system hands out a free port, so repeated runs do not collide; the real
        // number is known from boundPort() once start() has succeeded.
        options.port = port;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        options.prunePeriod = prunePeriod;
        options.silenceLimit = silenceLimit;
        discovery = std::make_unique<MasterDiscovery>(masters, options, [this] { ++changes; });
    }

private slots:
    void init() {
        masters = DiscoveredMasters();
        changes = 0;
        makeDiscovery();
    }

    void cleanup() {
        // The listener goes before the events are drained. Some tests give it a callback that
        // captures their local variables by reference, and those are gone by now, so an event
        // handled while it still lived could run the callback on dead variables.
        discovery.reset();
        testkit::drainEvents();
    }

    // ---- Reading one announcement ----

    void readsAnnouncement_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("key"); // empty: ignored

        const auto with = [](std::initializer_list<std::pair<QString, QJsonValue>> overrides,
                             std::initializer_list<QString> removed = {}) {
            return compact(announcementWith(overrides, removed));
        };
        QTest::newRow("announcement") << with({}) << "127.0.0.1:8089";
        QTest::newRow("service with blanks and capitals")
            << with({{"service", "  ZELVO_Pos_Mesh \t"}}) << "127.0.0.1:8089";
        QTest::newRow("second service name") << with({{"service", "quimbel_pos_mesh"}}) << "127.0.0.1:8089";
        QTest::newRow("third service name") << with({{"service", "zelvo_pos_master"}}) << "127.0.0.1:8089";
        QTest::newRow("service only begins like one") << with({{"service", "zelvo_pos_mesh_v2"}}) << "";
        QTest::newRow("service cut short") << with({{"service", "zelvo_pos"}}) << "";
        QTest::newRow("service a number") << with({{"service", 2}}) << "";
        QTest::newRow("no service") << with({}, {"service"}) << "";
        QTest::newRow("null service") << with({{"service", QJsonValue::Null}}) << "";
        QTest::newRow("no ip: the sender") << with({}, {"ip"}) << "127.0.0.7:8089";
        QTest::newRow("blank ip: the sender") << with({{"ip", "   "}}) << "127.0.0.7:8089";
        QTest::newRow("ip trimmed") << with({{"ip", " 10.0.0.5 "}}) << "10.0.0.5:8089";
        QTest::newRow("ip that is no host") << with({{"ip", "10.0.0.5/admin#"}}) << "";
        QTest::newRow("ip with a user part") << with({{"ip", "evil@10.0.0.5"}}) << "";
        QTest::newRow("port as text") << with({{"port", "9000"}}) << "127.0.0.1:9000";
        // insert() has replaced the announcement's own port, so the 8089 expected here is the
        // reader's default: an unusable port falls back to it and the master is still listed,
        // unlike one with an unusable ip.
        QTest::newRow("port not a number") << with({{"port", "abc"}}) << "127.0.0.1:8089";
        QTest::newRow("port out of range") << with({{"port", 70000}}) << "127.0.0.1:8089";
        QTest::newRow("not JSON") << QByteArray("zelvo_pos_mesh") << "";
        QTest::newRow("JSON list") << QByteArray(R"([{"service":"zelvo_pos_mesh","ip":"127.0.0.1"}])") << "";
        QTest::newRow("JSON text") << QByteArray(R"("zelvo_pos_mesh")") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // 0xC3 opens a two-byte UTF-8 sequence and 0x28 is a plain bracket, not a continuation
        // byte. The service name is right and a missing ip would be filled in from the sender, so
        // neither of these explains the refusal.
        QTest::newRow("malformed UTF-8")
            << QByteArray("{\"service\":\"zelvo_pos_mesh\",\"store_name\":\"Caf\xc3\x28\"}") << "";
        QTest::newRow("truncated JSON") << compact(announcementWith({})).chopped(1) << "";
    }

    void readsAnnouncement() {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, key);
        const auto read = discovery::readAnnouncement(datagram, QStringLiteral("127.0.0.7"));
        QCOMPARE(read ? DiscoveredMasters::keyOf(*read) : QString(), key);
    }

    void announcementFieldsReachTheRecord() {
        const QDateTime at = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        ZelvoClock::Pin pin(at);
        const auto read = discovery::readAnnouncement(
            compact(announcementWith({{"store_name", "  Chez Zelvo  "}, {"pairing_code_required", true}})),
            QStringLiteral("127.0.0.1"));
        QVERIFY(read);
        QCOMPARE(read->storeName(), QString("Chez Zelvo"));
        QCOMPARE(read->masterHwid(), QString("HW-FAKE-MASTER"));
        QVERIFY(read->pairingCodeRequired());
        QCOMPARE(read->discoveredAt(), at);
    }

    // ---- Listening ----

    void storesAnnouncementsHeardOnTheSocket() {
        QVERIFY(discovery->start());
        QVERIFY(discovery->isListening());
        FakeAnnouncer announcer(discovery->boundPort());
        QVERIFY(announcer.send(fakemaster::announcement(8089, "Chez Zelvo")));
        QTRY_COMPARE(masters.size(), 1);
        QCOMPARE(changes, 1);
        const auto stored = masters.find("127.0.0.1:8089");
        QVERIFY(stored);
        QCOMPARE(stored->storeName(), QString("Chez Zelvo"));

        // Without "ip", the datagram's source address (the announcer is on 127.0.0.1).
        QVERIFY(announcer.send(announcementWith({{"port", 8095}}, {"ip"})));
        QTRY_VERIFY(masters.find("127.0.0.1:8095"));
        QCOMPARE(changes, 2);
    }

    // Proves that one readyRead empties the socket. The first change queues a lambda, which cannot
    // run until the handler that triggered it has returned. The six ports 9000 to 9005 give six
    // keys, so that lambda sees 6 if the handler read them all and 1 if it stopped after the first
    // datagram.
    void readsEveryDatagramOfOneWakeup() {
        // What the first wakeup left behind, seen on the next turn of the event loop.
        int storedByFirstWakeup = -1;
        MasterDiscovery::Options options;
        options.port = 0;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        discovery = std::make_unique<MasterDiscovery>(masters, options, [&] {
            if (++changes != 1) return;
            QMetaObject::invokeMethod(
                this, [&] { storedByFirstWakeup = masters.size(); }, Qt::QueuedConnection);
        });
        QVERIFY(discovery->start());
        FakeAnnouncer announcer(discovery->boundPort());
        // All are waiting on the socket before the event loop runs again, so
        // the first readyRead finds them all.
        for (int i = 0; i < 6; ++i) QVERIFY(announcer.send(fakemaster::announcement(9000 + i)));
        QTRY_COMPARE(masters.size(), 6);
        QCOMPARE(changes, 6);
        QTRY_COMPARE(storedByFirstWakeup, 6);
    }

    void ignoresMalformedDatagramsSilently() {
        QVERIFY(discovery->start());
        FakeAnnouncer announcer(discovery->boundPort());
        testkit::DebugCapture debug;
        QVERIFY(announcer.sendRaw("\xff\xfe not json"));
        QVERIFY(announcer.sendRaw("[1,2,3]"));
        QVERIFY(announcer.sendRaw(compact(announcementWith({{"service", "other_service"}}))));
        QVERIFY(announcer.sendRaw(QByteArray()));
        // The well-formed one behind them proves the others were read and dropped.
        QVERIFY(announcer.send(fakemaster::announcement(8089)));
        QTRY_COMPARE(masters.size(), 1);
        QCOMPARE(changes, 1);
        QVERIFY(debug.lines().isEmpty());
    }

    void keepsOneEntryPerAddressAndPort() {
        QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        ZelvoClock::Pin pin([&now] { return now; });
        QVERIFY(discovery->start());
        FakeAnnouncer announcer(discovery->boundPort());
        QVERIFY(announcer.send(fakemaster::announcement(8089, "Chez Zelvo")));
        QVERIFY(announcer.send(fakemaster::announcement(8090, "Chez Zelvo")));
        QTRY_COMPARE(masters.size(), 2);

        now = now.addSecs(4);
        QVERIFY(announcer.send(fakemaster::announcement(8089, "Chez Zelvo (renamed)")));
        // The list stays at two entries when a known key is heard again, so the test waits on the
        // change count instead: two arrivals plus the renewal make 3.
        QTRY_COMPARE(changes, 3);
        QCOMPARE(masters.size(), 2);
        QCOMPARE(masters.find("127.0.0.1:8089")->discoveredAt(), now);
        QCOMPARE(masters.find("127.0.0.1:8089")->storeName(), QString("Chez Zelvo (renamed)"));
        QCOMPARE(masters.find("127.0.0.1:8090")->discoveredAt(), now.addSecs(-4));
    }

    void startReplacesAndStopKeepsTheMasters() {
        QVERIFY(discovery->start());
        QVERIFY(discovery->start());
        QVERIFY(discovery->isListening());
        FakeAnnouncer announcer(discovery->boundPort());
        QVERIFY(announcer.send(fakemaster::announcement(8089)));
        QTRY_COMPARE(masters.size(), 1);

        discovery->stop();
        discovery->stop();
        QVERIFY(!discovery->isListening());
        QCOMPARE(discovery->boundPort(), quint16(0));
        QCOMPARE(masters.size(), 1);

        discovery->dispose();
        QVERIFY(!discovery->start());
        QVERIFY(!discovery->isListening());
    }

    void stoppingFromTheChangeCallbackLeavesTheRestUnread() {
        // The callback needs the discovery that is still being built when the lambda is written,
        // so it goes through a pointer filled in before start(); no datagram can be read earlier.
        MasterDiscovery *raw = nullptr;
        MasterDiscovery::Options options;
        options.port = 0;
        options.bindAddress = QHostAddress(QHostAddress::LocalHost);
        discovery = std::make_unique<MasterDiscovery>(masters, options, [&] {
            ++changes;
            raw->stop();
        });
        raw = discovery.get();
        QVERIFY(discovery->start());
        FakeAnnouncer announcer(discovery->boundPort());
        for (int i = 0; i < 3; ++i) QVERIFY(announcer.send(fakemaster::announcement(9000 + i)));
        QTRY_COMPARE(changes, 1);
        // One of three datagrams has been read when stop() runs inside the callback. Draining the
        // events gives the remaining two a chance to turn up, so the size of 1 shows that the read
        // loop really ended.
        testkit::drainEvents();
        QCOMPARE(masters.size(), 1);
        QVERIFY(!discovery->isListening());
    }

    void portHeldByAnotherProgramLeavesDiscoveryOff() {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
        makeDiscovery(5000ms, 25000ms, holder.localPort());
        testkit::DebugCapture debug;
        QVERIFY(!discovery->start());
        QVERIFY(!discovery->isListening());
        QVERIFY(debug.anyLineStartsWith(
            QStringLiteral("[ZelvoSatelliteClient] Unable to bind UDP :%1: ").arg(holder.localPort())));
        QCOMPARE(changes, 0);
    }

    // ---- The list handed out ----

    void sortsByStoreNameWithoutCaseThenByIp() {
        // bistro and Bistro tie once case is ignored, so the ip decides between them. With case
        // counted, the capitals would come first and Zinc would precede alpha; here alpha leads
        // and Brasserie follows the bistros.
        masters.put(master("10.0.0.9", 8089, "bistro"));
        masters.put(master("10.0.0.10", 8089, "Bistro"));
        masters.put(master("10.0.0.2", 8089, "Zinc"));
        masters.put(master("10.0.0.3", 8089, "alpha"));
        masters.put(master("10.0.0.1", 8089, "Brasserie"));
        masters.put(master("10.0.0.10", 8090, "Bistro"));
        // "10.0.0.10" sorts before "10.0.0.9" in plain text order.
        QCOMPARE(keysOf(masters.sorted()), QStringList({"10.0.0.3:8089", "10.0.0.10:8089", "10.0.0.10:8090",
                                                        "10.0.0.9:8089", "10.0.0.1:8089", "10.0.0.2:8089"}));
    }

    // ---- Pruning ----

    void prunesOnlyMastersSilentPastTheLimit() {
        const QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        QDateTime now = start;
        ZelvoClock::Pin pin([&now] { return now; });
        masters.put(master("10.0.0.1", 8089, "A"));
        masters.put(master("10.0.0.2", 8089, "B"));
        now = start.addSecs(10);
        masters.put(master("10.0.0.3", 8089, "C"));

        now = start.addSecs(25); // silent for exactly the limit: still listed
        // _prune() is called by hand on a listener that was not started, so the pinned clock alone
        // decides. A and B were heard at 12:00:00 and the limit is 25,000 ms: removal takes more
        // silence than that, not just as much.
        discovery->_prune();
        QCOMPARE(masters.size(), 3);
        QCOMPARE(changes, 0);

        // At 25,001 ms A and B are over the limit, while C, heard at second 10, has been silent
        // for 15,001 ms and stays.
        now = start.addMSecs(25001);
        discovery->_prune();
        QCOMPARE(keysOf(masters.sorted()), QStringList({"10.0.0.3:8089"}));
        QCOMPARE(changes, 1); // once for the tick, not once per master

        discovery->_prune();
        QCOMPARE(changes, 1);
    }

    void pruneTimerRunsOnlyWhileListening() {
        // Uses the real clock with a short limit: the master goes after about 150 ms of silence,
        // found by a tick every 20 ms. The arrival and the removal each count as a change, hence
        // the 2 below.
        makeDiscovery(20ms, 150ms);
        QVERIFY(discovery->start());
        FakeAnnouncer announcer(discovery->boundPort());
        QVERIFY(announcer.send(fakemaster::announcement(8089)));
        QTRY_COMPARE(masters.size(), 1);
        QTRY_COMPARE(masters.size(), 0);
        QCOMPARE(changes, 2);

        // Stopped: nothing is pruned any more, however old.
        discovery->stop();
        QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
        masters.put(master("10.0.0.1", 8089, "A").copyWith({.discoveredAt = longAgo}));
        // Five prune periods: a timer still running would have pruned.
        QVERIFY(zelvotest::letTimersFire(100ms));
        QCOMPARE(masters.size(), 1);
        QCOMPARE(changes, 2);
    }
};

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
