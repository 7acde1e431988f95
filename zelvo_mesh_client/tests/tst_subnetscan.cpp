// The subnet scan: prefixes of the machine's addresses, the health answer's
// rules, and scans of the loopback prefix against fake masters. Every probe
// goes to 127.0.0.x: the prefix is injected.
#include "FakeMaster.h"
#include "FakeMasterAnswers.h"
#include "MasterRequest.h"
#include "SatelliteClientTestKit.h"
#include "link/DiscoveredMasters.h"
#include "link/DiscoveryMessages.h"
#include "link/SubnetPrefixes.h"
#include "link/SubnetScanner.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Keeps the order of the list, so comparing the keys also checks the order in which the masters
// were found.
QStringList keysOf(const QList<DiscoveredMasterPos> &list) {
    QStringList keys;
    for (const DiscoveredMasterPos &m : list) keys << DiscoveredMasters::keyOf(m);
    return keys;
}

// A health answer that leaves the address to the probed host.
QJsonObject healthAt(quint16 port, const QString &storeName) {
    QJsonObject answer = fakemaster::healthAnswer(port, storeName);
    answer.insert(QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
    return answer;
}

} // namespace

Q_DECLARE_METATYPE(FakeReply)

class TestSubnetScan : public QObject {
    Q_OBJECT

    QNetworkAccessManager *http = nullptr;
    // The scanner stores its finds here while it runs, so this object has to stay in place for as
    // long as a scanner exists.
    DiscoveredMasters masters;
    int changes = 0;
    // Probes whose isScanningSubnet was seen true from the change callback.
    int changesWhileScanning = 0;
    // Its port becomes the health port of the scan, so masters on other loopback hosts have to
    // listen on the same number.
    std::unique_ptr<FakeMaster> first; // 127.0.0.1, the health port of every scan
    std::unique_ptr<SubnetScanner> scanner;

    // A scanner of the loopback prefix at the first master's port.
    void makeScanner(
        std::chrono::milliseconds deadline = 450ms,
        std::function<QStringList()> prefixes = [] { return QStringList{"127.0.0"}; }) {
        SubnetScanner::Options options;
        options.prefixes = std::move(prefixes);
        options.healthPort = first->port();
        options.probeDeadline = deadline;
        scanner = std::make_unique<SubnetScanner>(masters, http, options, [this] {
            ++changes;
            // The callback may only ask a scanner that exists; the pointer is null until
            // makeScanner has assigned it. Counting separately shows whether the scanning flag was
            // already set, or already cleared, when the change was announced.
            if (scanner && scanner->isScanningSubnet()) ++changesWhileScanning;
        });
    }

    // A master on another loopback host at the scan's health port.
    std::unique_ptr<FakeMaster> masterOn(const QString &host) {
        // Gives null when the address cannot be bound, as on platforms that set up only 127.0.0.1.
        // Callers check for that before they use the master.
        auto master = std::make_unique<FakeMaster>();
        if (!master->listenOn(QHostAddress(host), first->port())) return nullptr;
        return master;
    }

    // A scan that does not end within ten seconds gives a list with one default master. The tests
    // that expect an empty list would otherwise take a hanging scan for a correct one.
    QList<DiscoveredMasterPos> scanToEnd() {
        return zelvotest::runToEnd(scanner->scanLocalSubnet(), 10000)
            .value_or(QList<DiscoveredMasterPos>{DiscoveredMasterPos()});
    }

private slots:
    void init() {
        http = new QNetworkAccessManager(this);
        configureMasterNetworkAccess(http);
        // The list is emptied by assignment, which keeps the object itself at the same address. It
        // is done before makeScanner hands it to the new scanner.
        masters = DiscoveredMasters();
        changes = 0;
        changesWhileScanning = 0;
        first = std::make_unique<FakeMaster>();
        QVERIFY(first->isListening());
        // Comes last because it needs the port of the first master and the network manager. Tests
        // that want another deadline or prefix list call makeScanner again and replace this
        // scanner.
        makeScanner();
    }

    void cleanup() {
        // The scanner goes first, as it uses the network manager and the list. The events are
        // drained only after the manager is deleted too.
        scanner.reset();
        first.reset();
        delete http;
        http = nullptr;
        testkit::drainEvents();
    }

    // ---- Prefixes ----

    void prefixesOfTheMachineAddresses_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("prefixes");
        // The public address comes first in the input but gives no prefix, because the two private
        // ones fill both places.
        QTest::newRow("private first")
            << QStringList{"203.0.113.7", "10.0.0.5", "192.168.1.20"} << QStringList{"10.0.0", "192.168.1"};
        // A public address is used when there is no private one. Loopback gives no prefix here,
        // which is why the scans below inject theirs.
        QTest::newRow("public when alone, loopback never")
            << QStringList{"203.0.113.7", "127.0.0.1"} << QStringList{"203.0.113"};
        QTest::newRow("link-local and IPv6 only")
            << QStringList{"169.254.10.3", "fe80::1", "::1", "2001:db8::5"} << QStringList{};
        // Tests both edges of the private range: 172.15 and 172.32 lie just outside, 172.16 and
        // 172.31 just inside. The result keeps the order of the input, so 172.31.255 comes before
        // 172.16.0.
        QTest::newRow("172.16 to 172.31 are private")
            << QStringList{"172.32.0.1", "172.15.0.1", "172.31.255.1", "172.16.0.1"}
            << QStringList{"172.31.255", "172.16.0"};
        QTest::newRow("each prefix once")
            << QStringList{"10.0.0.5", " 10.0.0.6 ", "10.0.0.7"} << QStringList{"10.0.0"};
        // The third private network is dropped by its place in the input, which limits a scan to
        // two prefixes.
        QTest::newRow("at most two") << QStringList{"10.1.0.1", "10.2.0.1", "10.3.0.1"}
                                     << QStringList{"10.1.0", "10.2.0"};
        QTest::newRow("not numbers") << QStringList{"a.b.c.d", "10.x.0.1", ""} << QStringList{};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void prefixesOfTheMachineAddresses() {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, prefixes);
        QCOMPARE(subnetprefixes::fromAddresses(addresses), prefixes);
    }

    // ---- The health answer ----

    void readsHealthAnswer_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("key"); // empty: no master

        QTest::newRow("fake master") << fakemaster::healthAnswer(8089) << "127.0.0.1:8089";
        QTest::newRow("app names it") << QJsonObject{{"app", "Zelvo POS"}} << "127.0.0.5:8089";
        QTest::newRow("app, other maker") << QJsonObject{{"app", "QuimbelCaisse"}} << "127.0.0.5:8089";
        QTest::newRow("service lower-cased")
            << QJsonObject{{"service", "ZELVO_POS_MASTER"}} << "127.0.0.5:8089";
        // Case is ignored for the service, as the row above shows, but a leading space is not
        // removed, so this one does not match.
        QTest::newRow("service not trimmed") << QJsonObject{{"service", " zelvo_pos_mesh"}} << "";
        // Without an app or service name, protocol 2 and the status online are needed together.
        // The rows below spoil one of them at a time.
        QTest::newRow("protocol 2 online")
            << QJsonObject{{"protocol", 2}, {"status", "online"}} << "127.0.0.5:8089";
        // The protocol must be a number. This is stricter than the port, where the text "9000" is
        // accepted further down.
        QTest::newRow("protocol as text") << QJsonObject{{"protocol", "2"}, {"status", "online"}} << "";
        QTest::newRow("protocol 2 offline") << QJsonObject{{"protocol", 2}, {"status", "offline"}} << "";
        QTest::newRow("protocol 3") << QJsonObject{{"protocol", 3}, {"status", "online"}} << "";
        QTest::newRow("another app") << QJsonObject{{"app", "printer"}, {"status", "online"}} << "";
        QTest::newRow("empty") << QJsonObject{} << "";
        QTest::newRow("ip 0.0.0.0 is the probed host")
            << QJsonObject{{"app", "zelvo"}, {"ip", "0.0.0.0"}} << "127.0.0.5:8089";
        QTest::newRow("blank ip is the probed host")
            << QJsonObject{{"app", "zelvo"}, {"ip", "  "}} << "127.0.0.5:8089";
        QTest::newRow("ip given") << QJsonObject{{"app", "zelvo"}, {"ip", " 127.0.0.9 "}} << "127.0.0.9:8089";
        // An address that is given but cannot be a host rejects the whole answer. Falling back to
        // the probed host is only for a blank address or 0.0.0.0.
        QTest::newRow("ip that is no host") << QJsonObject{{"app", "zelvo"}, {"ip", "127.0.0.9/x?"}} << "";
        QTest::newRow("port as text") << QJsonObject{{"app", "zelvo"}, {"port", "9000"}} << "127.0.0.5:9000";
        // An unusable port does not cost the master: text that is no number, a fraction and 0 all
        // fall back to 8089.
        QTest::newRow("port not a number")
            << QJsonObject{{"app", "zelvo"}, {"port", "abc"}} << "127.0.0.5:8089";
        QTest::newRow("port with a fraction")
            << QJsonObject{{"app", "zelvo"}, {"port", 9000.5}} << "127.0.0.5:8089";
        QTest::newRow("port out of range") << QJsonObject{{"app", "zelvo"}, {"port", 0}} << "127.0.0.5:8089";
    }

    void readsHealthAnswer() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, key);
        const auto read = discovery::readHealthAnswer(answer, QStringLiteral("127.0.0.5"));
        // No master becomes the empty key, so one column covers both outcomes.
        QCOMPARE(read ? DiscoveredMasters::keyOf(*read) : QString(), key);
    }

    // ---- Scans of 127.0.0 ----

    void findsTheMastersThatAnswer_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
    }

    // With a count of 0 the first master still listens and is still asked, but it has no health
    // answer to give. The request count below is therefore 1 in every row.
    void findsTheMastersThatAnswer() {
        QFETCH(int, count);
        std::unique_ptr<FakeMaster> second;
        if (count >= 1) first->on("GET", "/api/health").json(200, healthAt(first->port(), "Zinc"));
        if (count >= 2) {
            second = masterOn("127.0.0.2");
            QVERIFY(second);
            second->on("GET", "/api/health").json(200, healthAt(first->port(), "Alpha"));
        }

        const QList<DiscoveredMasterPos> found = scanToEnd();
        const QString port = QString::number(first->port());
        const QStringList expected =
            QStringList{"127.0.0.1:" + port, "127.0.0.2:" + port}.mid(0, count); // in host order
        QCOMPARE(keysOf(found), expected);
        QCOMPARE(masters.size(), count);
        QVERIFY(!scanner->isScanningSubnet());
        // Scan begins, one batch with masters (both are in the first), scan ends.
        QCOMPARE(changes, count > 0 ? 3 : 2);
        // The flag is still set when a batch is announced and already cleared when the end is, so
        // each row has one change fewer here than in total: 2 of 3, or 1 of 2.
        QCOMPARE(changesWhileScanning, count > 0 ? 2 : 1);

        // One plain GET each, without the device headers or a lease.
        QCOMPARE(first->requestCount("GET", "/api/health"), 1);
        const FakeRequest probe = first->lastRequest("GET", "/api/health");
        // The probe goes to hosts that may be anything on the network, so it must not give away a
        // lease or the device's identity.
        QVERIFY(!probe.hasHeader("authorization"));
        QVERIFY(!probe.hasHeader("x-device-id"));
        if (second) QCOMPARE(second->requestCount("GET", "/api/health"), 1);
        // The names are chosen against the alphabet: "Zinc" on host 1 stays before "Alpha" on host
        // 2, so the result is not sorted by name.
        if (count >= 1) QCOMPARE(found.first().storeName(), QString("Zinc"));
    }

    void hostsThatAreNoMasterGiveNothing_data() {
        QTest::addColumn<FakeReply>("reply");
        // The body would pass as a master, so the status alone has to reject it. The 201 row shows
        // that another success code is not enough either.
        QTest::newRow("404 with a master's body") << FakeReply::json(404, fakemaster::healthAnswer(8089));
        QTest::newRow("201") << FakeReply::json(201, fakemaster::healthAnswer(8089));
        QTest::newRow("not JSON") << FakeReply::text(200, "zelvo online");
        QTest::newRow("a list") << FakeReply::json(200, QJsonArray{fakemaster::healthAnswer(8089)});
        QTest::newRow("another service") << FakeReply::json(200, QJsonObject{{"app", "printer"}});
        QTest::newRow("cut off") << FakeReply::cutOff(200);
        QTest::newRow("dropped") << FakeReply::drop();
        QTest::newRow("redirect") << FakeReply::empty(302).withHeader("Location",
                                                                      "http://127.0.0.1:1/api/health");
    }

    void hostsThatAreNoMasterGiveNothing() {
        QFETCH(FakeReply, reply);
        first->on("GET", "/api/health").reply(reply);
        QCOMPARE(scanToEnd(), QList<DiscoveredMasterPos>{});
        // A lower bound instead of exactly one, since the network manager may send a GET again
        // when a connection closes early.
        QVERIFY(first->requestCount("GET", "/api/health") >= 1);
        QVERIFY(masters.isEmpty());
        QVERIFY(!scanner->isScanningSubnet());
        // Only the beginning and the end of the scan are announced; a batch without a master adds
        // no change.
        QCOMPARE(changes, 2);
    }

    // Both hosts are in the same batch. The silent one runs into the 150 ms deadline and counts as
    // no master, and the answer of its neighbour is kept.
    void silentHostCountsAsNoMaster() {
        makeScanner(150ms);
        first->on("GET", "/api/health").silence();
        auto second = masterOn("127.0.0.2");
        QVERIFY(second);
        second->on("GET", "/api/health").json(200, healthAt(first->port(), "Alpha"));

        const QList<DiscoveredMasterPos> found = scanToEnd();
        QCOMPARE(keysOf(found), QStringList{"127.0.0.2:" + QString::number(first->port())});
        QCOMPARE(first->requestCount("GET", "/api/health"), 1);
        QVERIFY(!scanner->isScanningSubnet());
    }

    void probesThirtyTwoHostsAtOnce() {
        // 33 masters on 127.0.0.1..33 hold their answers: the first batch is
        // hosts 1 to 32, and host 33 is asked only once they all answered.
        makeScanner(60s);
        // Holds hosts 2 to 33, so others[i] is host i + 2 and the last entry is host 33. Host 1 is
        // the separate first master.
        std::vector<std::unique_ptr<FakeMaster>> others;
        first->on("GET", "/api/health").silence();
        for (int host = 2; host <= 33; ++host) {
            others.push_back(masterOn(QStringLiteral("127.0.0.%1").arg(host)));
            QVERIFY(others.back());
            others.back()->on("GET", "/api/health").silence();
        }
        // Counts the requests that have arrived and wait for an answer, over all 33 masters.
        const auto held = [&] {
            int total = first->heldCount();
            for (const auto &m : others) total += m->heldCount();
            return total;
        };

        auto run = testkit::start(scanner->scanLocalSubnet());
        QTRY_COMPARE(held(), 32);
        // Every probe sent is a reply of the scanner's manager from the start:
        // 32 of them, so host 33 was not asked.
        zelvotest::runQueuedCalls();
        QCOMPARE(fakemaster::requestsInFlight(*http), 32);
        QCOMPARE(others.back()->requestCount("GET", "/api/health"), 0);

        // Hosts 1 to 32 answer; host 7 is a master.
        QVERIFY(first->answerHeld(FakeReply::empty(404)));
        // Runs over i = 0 to 30, which is hosts 2 to 32. Index 31 is host 33, which has no request
        // to answer yet. Host 7 is at i = 5.
        for (int i = 0; i < 31; ++i) {
            const bool master = i + 2 == 7;
            QVERIFY(others[i]->answerHeld(master ? FakeReply::json(200, healthAt(first->port(), "Sept"))
                                                 : FakeReply::empty(404)));
        }
        // The request to host 33 arrives only now, after the last answer of the first batch has
        // freed the scan to go on.
        QTRY_COMPARE(others.back()->heldCount(), 1);
        QCOMPARE(masters.size(), 1); // stored with the end of its batch, before the scan ends
        QVERIFY(scanner->isScanningSubnet());
        QVERIFY(!run.done());

        QVERIFY(others.back()->answerHeld(FakeReply::json(200, healthAt(first->port(), "Trente-trois"))));
        QTRY_VERIFY(run.done());
        const QString port = QString::number(first->port());
        // The result joins the batches in host order. Port and host are compared as text keys, so
        // 7 before 33 comes from the scan order and not from sorting.
        QCOMPARE(keysOf(run.value()), QStringList({"127.0.0.7:" + port, "127.0.0.33:" + port}));
        // Begins, batch 1 found one, batch 2 found one, ends.
        QCOMPARE(changes, 4);
    }

    void secondScanGivesTheMastersAtOnce() {
        makeScanner(60s);
        // This master has no port in its data and gets 8089. It is known before the scan and is
        // not among the hosts that answer, so it marks what comes from the stored list.
        masters.put(DiscoveredMasterPos::fromJson(QJsonObject{{"store_name", "Ancien"}}, "127.0.0.9"));
        first->on("GET", "/api/health").silence();

        auto run = testkit::start(scanner->scanLocalSubnet());
        QTRY_COMPARE(first->heldCount(), 1);
        QVERIFY(scanner->isScanningSubnet());

        const int changesBefore = changes;
        // While a scan runs, a second call starts no probes of its own and gives the masters
        // stored so far. At this moment that is only the one put in above.
        auto again = testkit::start(scanner->scanLocalSubnet());
        QVERIFY(again.done()); // no wait at all
        QCOMPARE(keysOf(again.value()), QStringList{"127.0.0.9:8089"});
        QCOMPARE(changes, changesBefore);
        QCOMPARE(first->requestCount("GET", "/api/health"), 1);

        QVERIFY(first->answerHeld(FakeReply::json(200, healthAt(first->port(), "Zinc"))));
        QTRY_VERIFY(run.done());
        // The running scan returns just what it found itself. The older master is absent here but
        // stays in the stored list, which then holds two.
        QCOMPARE(keysOf(run.value()), QStringList{"127.0.0.1:" + QString::number(first->port())});
        QCOMPARE(masters.size(), 2);
        QVERIFY(!scanner->isScanningSubnet());
    }

    void noPrefixScansNothing_data() {
        QTest::addColumn<bool>("providerFails");
        QTest::newRow("no prefix") << false;
        QTest::newRow("listing fails") << true;
    }

    void noPrefixScansNothing() {
        QFETCH(bool, providerFails);
        makeScanner(450ms, [providerFails]() -> QStringList {
            // An error while listing the addresses stays inside the scanner: it is written to the
            // debug output and the scan goes on as if there were no prefix.
            if (providerFails) throw std::runtime_error("no interfaces");
            return {};
        });
        testkit::DebugCapture debug;
        QCOMPARE(scanToEnd(), QList<DiscoveredMasterPos>{});
        QVERIFY(!scanner->isScanningSubnet());
        // Even a scan with nothing to probe announces its beginning and its end, so a display of
        // the scanning state does not get stuck.
        QCOMPARE(changes, 2);
        QCOMPARE(first->requestCount(), 0);
        // Compares with the row's flag, so an empty prefix list must not write the failure line.
        QCOMPARE(debug.containsText("[ZelvoSatelliteClient] NetworkInterface.list failed: no interfaces"),
                 providerFails);
    }

    void disposedScanStoresNothingMore() {
        makeScanner(60s);
        first->on("GET", "/api/health").silence();
        auto run = testkit::start(scanner->scanLocalSubnet());
        QTRY_COMPARE(first->heldCount(), 1);
        const int changesBefore = changes;

        // The probe is still waiting at this point, so the good answer sent next arrives at a
        // scanner that is already disposed.
        scanner->dispose();
        QVERIFY(first->answerHeld(FakeReply::json(200, healthAt(first->port(), "Zinc"))));
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), QList<DiscoveredMasterPos>{});
        QVERIFY(masters.isEmpty());
        // The end of the scan is not announced after disposal, although the coroutine does finish.
        QCOMPARE(changes, changesBefore);

        // A scan started after disposal is done at once with an empty list. The request count of 1
        // shows that it sent no probe.
        auto later = testkit::start(scanner->scanLocalSubnet());
        QVERIFY(later.done());
        QCOMPARE(later.value(), QList<DiscoveredMasterPos>{});
        QCOMPARE(first->requestCount("GET", "/api/health"), 1);
    }

    void scannerDestroyedDuringAScan() {
        makeScanner(60s);
        first->on("GET", "/api/health").silence();
        auto run = testkit::start(scanner->scanLocalSubnet());
        QTRY_COMPARE(first->heldCount(), 1);

        // Destroys the scanner while its coroutine waits for the answer. The list, the network
        // manager and the master are still alive, so what the coroutine must avoid is the scanner
        // itself.
        scanner.reset();
        QVERIFY(first->answerHeld(FakeReply::json(200, healthAt(first->port(), "Zinc"))));
        // The coroutine still runs to its end, without touching what is gone.
        QTRY_VERIFY(run.done());
        QCOMPARE(run.value(), QList<DiscoveredMasterPos>{});
        // The answer was a valid master, so an empty list shows that the coroutine noticed the
        // loss before storing it.
        QVERIFY(masters.isEmpty());
    }
};

// The scans need an event loop for their network replies, and this main provides one without a
// display.
QTEST_GUILESS_MAIN(TestSubnetScan)
#include "tst_subnetscan.moc"
