/*
 * Checks the small records exchanged between a master and its satellites: the application type
 * read from a code, a discovered master and a reference to a media file. Each is read from a JSON
 * map in which unusable values fall back to defaults, then written out and read again to show that
 * nothing changes on the way. A discovered master also depends on two things outside its map: the
 * address passed by the caller, used when the map has none, and the application clock, which the
 * tests pin to get a known time.
 */
#include "models/link/DiscoveredMasterPos.h"
#include "models/link/MediaAssetRef.h"
#include "models/link/SatelliteAppType.h"
#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse gives an empty object, which the records read as a map of defaults.
QJsonObject parseObject(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
// This is a local time, and its 250 milliseconds show whether the written text keeps the fraction
// of a second.
const QDateTime readingTime(QDate(2026, 3, 14), QTime(12, 30, 5, 250));
} // namespace

class TestLinkRecords : public QObject {
    Q_OBJECT
private slots:
    // A QString column cannot say that there was no text at all, so the "none" column does, and
    // the slot then passes an empty optional in place of the text.
    void appTypeFromCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("none");
        QTest::addColumn<SatelliteAppType>("expected");
        QTest::newRow("none") << QString() << true << SatelliteAppType::kds;
        QTest::newRow("empty") << "" << false << SatelliteAppType::kds;
        QTest::newRow("cuisine") << "cuisine" << false << SatelliteAppType::kds;
        QTest::newRow("borne") << "BORNE" << false << SatelliteAppType::kiosk;
        QTest::newRow("calling") << "calling" << false << SatelliteAppType::tv;
        QTest::newRow("ordercallingscreen") << "OrderCallingScreen" << false << SatelliteAppType::tv;
        QTest::newRow("smart_tv") << "smart_tv" << false << SatelliteAppType::tvBrowser;
        QTest::newRow("tv_browser") << "tv_browser" << false << SatelliteAppType::tvBrowser;
        // Without its underscore the word is no alias and falls back to kds, not to tv. The member
        // name in the next row ends the same way, since in lower case it is this very word.
        QTest::newRow("tvbrowser without underscore") << "tvbrowser" << false << SatelliteAppType::kds;
        QTest::newRow("member name is not a code") << "tvBrowser" << false << SatelliteAppType::kds;
        // Codes are trimmed and compared without regard to case, so " Serveur " and "serveur" are
        // one code.
        QTest::newRow("serveur with blanks") << "  Serveur \t" << false << SatelliteAppType::waiter;
        QTest::newRow("waitertablet") << "WaiterTablet" << false << SatelliteAppType::waiter;
        QTest::newRow("unknown") << "pos" << false << SatelliteAppType::kds;
    }
    void appTypeFromCode() {
        QFETCH(QString, text);
        QFETCH(bool, none);
        QFETCH(SatelliteAppType, expected);
        QCOMPARE(SatelliteAppTypes::fromCode(none ? std::nullopt : std::optional<QString>(text)), expected);
    }

    // A listed type whose code fromCode() did not know would come back as kds, so for the other
    // types this loop catches a code added on the writing side alone.
    void appTypeCodesReadBack() {
        for (const SatelliteAppType t : SatelliteAppTypes::all) {
            QCOMPARE(SatelliteAppTypes::fromCode(SatelliteAppTypes::code(t)), t);
        }
        // The code and the log text are separate spellings: the first travels in JSON and must be
        // readable again, the second names the member for a log.
        QCOMPARE(SatelliteAppTypes::code(SatelliteAppType::tvBrowser), QString("tv_browser"));
        QCOMPARE(SatelliteAppTypes::logText(SatelliteAppType::tvBrowser),
                 QString("SatelliteAppType.tvBrowser"));
    }

    void discoveredMasterReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<bool>("pairingCodeRequired");
        const QString defaultStore = "Zelvo POS (Caisse Principale)";
        QTest::newRow("empty map") << QByteArray("{}") << "10.0.0.9" << 8089 << defaultStore << false;
        QTest::newRow("blank ip, blank store")
            << QByteArray(R"({"ip":"  ","store_name":" "})") << "10.0.0.9" << 8089 << defaultStore << false;
        QTest::newRow("trimmed ip and store")
            << QByteArray(
                   R"({"ip":" 192.168.1.5 ","store_name":" Le Port ","port":9000,"pairing_code_required":true})")
            << "192.168.1.5" << 9000 << "Le Port" << true;
        QTest::newRow("port as text")
            << QByteArray(R"({"port":" 9001 "})") << "10.0.0.9" << 9001 << defaultStore << false;
        // A fraction is not cut down to 9001: the whole value is refused and the default port
        // taken.
        QTest::newRow("port with fraction")
            << QByteArray(R"({"port":9001.5})") << "10.0.0.9" << 8089 << defaultStore << false;
        QTest::newRow("port zero") << QByteArray(R"({"port":0})") << "10.0.0.9" << 8089 << defaultStore
                                   << false;
        QTest::newRow("port too high")
            << QByteArray(R"({"port":"65536"})") << "10.0.0.9" << 8089 << defaultStore << false;
        // Only the JSON value true asks for a pairing code. The number 1 and the text "true" both
        // read as false, unlike ports, where text is accepted.
        QTest::newRow("pairing flag 1")
            << QByteArray(R"({"pairing_code_required":1})") << "10.0.0.9" << 8089 << defaultStore << false;
        QTest::newRow("pairing flag text") << QByteArray(R"({"pairing_code_required":"true"})") << "10.0.0.9"
                                           << 8089 << defaultStore << false;
    }
    void discoveredMasterReading() {
        QFETCH(QByteArray, json);
        QFETCH(QString, ip);
        QFETCH(int, port);
        QFETCH(QString, storeName);
        QFETCH(bool, pairingCodeRequired);
        const DiscoveredMasterPos m = DiscoveredMasterPos::fromJson(parseObject(json), "10.0.0.9");
        QCOMPARE(m.ip(), ip);
        QCOMPARE(m.port(), port);
        QCOMPARE(m.storeName(), storeName);
        QCOMPARE(m.pairingCodeRequired(), pairingCodeRequired);
    }

    // The fallback address is empty here, so with no address in the map the record's address stays
    // empty too.
    void discoveredMasterDefaultsAndTime() {
        ZelvoClock::Pin pin(readingTime);
        // The master's own discovered_at is never taken: the time is ours.
        const DiscoveredMasterPos m =
            DiscoveredMasterPos::fromJson(parseObject(R"({"discovered_at":"2001-01-01T00:00:00.000"})"), "");
        QCOMPARE(m.ip(), QString());
        QCOMPARE(m.masterHwid(), QString());
        QCOMPARE(m.tenantSlug(), QString("default"));
        QCOMPARE(m.currencySymbol(), QString("DH"));
        QCOMPARE(m.version(), QString("1.1.0"));
        QCOMPARE(m.discoveredAt(), readingTime);
    }

    // The pin holds the instant in UTC while the written text must be local, so a conversion
    // forgotten in toJson() shows wherever the local zone differs from UTC.
    void discoveredMasterWritesFlagsAndLocalTime() {
        ZelvoClock::Pin pin(readingTime.toUTC());
        const DiscoveredMasterPos m = DiscoveredMasterPos::fromJson(
            parseObject(R"({"ip":"10.1.1.1","port":8090,"store_name":"Chez Zelvo","master_hwid":"hw",
                "tenant_slug":"t","pairing_code_required":true,"currency_symbol":"€","version":"2.0"})"),
            "x");
        const QJsonObject out = m.toJson();
        // Eight keys were read; the ninth is discovered_at, which comes from the clock.
        QCOMPARE(out.size(), 9);
        QCOMPARE(out.value("pairing_code_required"), QJsonValue(true));
        // Setting the flag to false must differ from not mentioning it in copyWith(): a copy that
        // tested the value instead of its presence would keep true.
        QCOMPARE(m.copyWith({.pairingCodeRequired = false}).toJson().value("pairing_code_required"),
                 QJsonValue(false));
        QCOMPARE(out.value("port"), QJsonValue(8090));
        // A clock in UTC still gives local time without a zone designator.
        QCOMPARE(out.value("discovered_at").toString(), QString("2026-03-14T12:30:05.250"));
        // The second reading takes its time from the clock again, so this equality depends on the
        // pin still being in place.
        QCOMPARE(DiscoveredMasterPos::fromJson(out, "y"),
                 m.copyWith({.discoveredAt = ZelvoClock::now().toLocalTime()}));
    }

    // The size column is raw JSON put straight into the map. An unusable size reads as 0,
    // including "2 KB" and 10.5, which are not shortened to 2 or 10.
    void mediaAssetReading_data() {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray("2048") << qint64(2048);
        QTest::newRow("numeric text") << QByteArray("\"2048\"") << qint64(2048);
        QTest::newRow("other text") << QByteArray("\"2 KB\"") << qint64(0);
        QTest::newRow("fraction") << QByteArray("10.5") << qint64(0);
        // Five billion does not fit in 32 bits, so this row fails if the size is narrowed on the
        // way.
        QTest::newRow("large") << QByteArray("5000000000") << qint64(5000000000);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(0);
    }
    void mediaAssetReading() {
        QFETCH(QByteArray, size);
        QFETCH(qint64, expected);
        QCOMPARE(MediaAssetRef::fromJson(parseObject("{\"size_bytes\":" + size + "}")).sizeBytes(), expected);
    }

    // The unknown key "other" is not written back. QJsonObject returns its keys sorted, so the
    // expected list is alphabetical whatever order toJson() uses.
    void mediaAssetRoundTrip() {
        const MediaAssetRef r = MediaAssetRef::fromJson(parseObject(
            R"({"filename":"tajine.jpg","sha256":"ab12","size_bytes":12,"relative_url":"/media/tajine.jpg",
                "original_path":"images/tajine.jpg","other":true})"));
        QCOMPARE(r.filename(), QString("tajine.jpg"));
        QCOMPARE(r.relativeUrl(), QString("/media/tajine.jpg"));
        QCOMPARE(r.originalPath(), QString("images/tajine.jpg"));
        const QJsonObject out = r.toJson();
        QCOMPARE(out.keys(),
                 QStringList({"filename", "original_path", "relative_url", "sha256", "size_bytes"}));
        // isDouble() is true for any JSON number, integers included; it rules out a size written
        // as text.
        QVERIFY(out.value("size_bytes").isDouble());
        QCOMPARE(MediaAssetRef::fromJson(out), r);
        QCOMPARE(MediaAssetRef::fromJson({}), MediaAssetRef());
    }
};

QTEST_GUILESS_MAIN(TestLinkRecords)
#include "tst_linkrecords.moc"
