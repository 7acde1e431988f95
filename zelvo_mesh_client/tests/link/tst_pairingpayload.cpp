/*
 * Checks how a scanned or typed text becomes a host, a port and an optional pairing code and store
 * name. Each row of the table pairs a text with the payload expected from it, or with none where
 * the text must be refused. The rows go through JSON objects, zelvo links, web links and plain
 * addresses, and parse() runs the same comparison for each of them. The forms differ in how
 * strictly they take a bad port, so a change to one needs the rows of the others run as well.
 */
#include "PairingPayload.h"

#include <QTest>

// Lets QTest store the optional in a table column and fetch it again.
Q_DECLARE_METATYPE(std::optional<PairingPayload>)

namespace {
// Takes the port second so that rows can leave out the code and the store; the struct itself has
// the code before the port. It returns the optional because QTest wants a cell to have exactly the
// type of its column.
std::optional<PairingPayload> payload(const QString &host, int port,
                                      std::optional<QString> code = std::nullopt,
                                      std::optional<QString> store = std::nullopt) {
    return PairingPayload{host, std::move(code), port, std::move(store)};
}
// A typed empty value, since a bare std::nullopt would not match the column's type.
const std::optional<PairingPayload> none = std::nullopt;

QString describe(const std::optional<PairingPayload> &p) {
    if (!p) return QStringLiteral("none");
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(p->host)
        .arg(p->port)
        .arg(p->pairingCode.value_or(QStringLiteral("<none>")),
             p->storeName.value_or(QStringLiteral("<none>")));
}
} // namespace

class TestPairingPayload : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<PairingPayload>>("expected");

        QTest::newRow("empty") << "" << none;
        QTest::newRow("blanks") << "   \t " << none;

        // JSON object form
        QTest::newRow("json full")
            << R"({"zelvo_pair":1,"ip":" 192.168.1.20 ","port":8090,"pin":"123456","store":"Chez Ali"})"
            << payload("192.168.1.20", 8090, "123456", "Chez Ali");
        // With no port in the text, 8089 is used.
        QTest::newRow("json host fallback and long keys")
            << R"({"host":"pos.local","pairing_code":" 42 ","store_name":"Le Zinc"})"
            << payload("pos.local", 8089, "42", "Le Zinc");
        // An ip key that is present but empty refuses the text, while a null one, in the next row,
        // counts as absent and lets host take over.
        QTest::newRow("json empty ip not replaced by host") << R"({"ip":"","host":"10.0.0.5"})" << none;
        QTest::newRow("json null ip uses host")
            << R"({"ip":null,"host":"10.0.0.5"})" << payload("10.0.0.5", 8089);
        QTest::newRow("json no host") << R"({"port":8089})" << none;
        // In JSON a port that cannot be read as a whole number falls back to 8089, and so does
        // 9000.5. A readable one outside the range, such as 0 or 70000, refuses the whole text.
        QTest::newRow("json port text not a number")
            << R"({"ip":"10.0.0.5","port":"abc"})" << payload("10.0.0.5", 8089);
        QTest::newRow("json port as number text")
            << R"({"ip":"10.0.0.5","port":"9000"})" << payload("10.0.0.5", 9000);
        QTest::newRow("json port with fraction")
            << R"({"ip":"10.0.0.5","port":9000.5})" << payload("10.0.0.5", 8089);
        // Qt keeps a whole real as the integer: 9000.0 reads as 9000.
        QTest::newRow("json port whole real")
            << R"({"ip":"10.0.0.5","port":9000.0})" << payload("10.0.0.5", 9000);
        QTest::newRow("json port 0") << R"({"ip":"10.0.0.5","port":0})" << none;
        QTest::newRow("json port 70000") << R"({"ip":"10.0.0.5","port":70000})" << none;
        QTest::newRow("json numeric pin")
            << R"({"ip":"10.0.0.5","pin":123456})" << payload("10.0.0.5", 8089, "123456");
        // Blank values become missing ones, not empty strings.
        QTest::newRow("json blank pin and store")
            << R"({"ip":"10.0.0.5","pin":"  ","store":""})" << payload("10.0.0.5", 8089);
        QTest::newRow("json broken") << R"({"ip":"10.0.0.5",})" << none;
        QTest::newRow("json list is no object") << R"([{"ip":"10.0.0.5"}])" << none;

        // zelvo:// links
        QTest::newRow("zelvo link") << "zelvo://pair?ip=192.168.1.20&port=8089&pin=123456&store=Chez+Ali"
                                    << payload("192.168.1.20", 8089, "123456", "Chez Ali");
        QTest::newRow("zelvo link upper-case scheme")
            << "ZELVO://pair?host=pos.local" << payload("pos.local", 8089);
        QTest::newRow("zelvo link without ip or host") << "zelvo://10.0.0.5:9000/pair?pin=1" << none;
        // %2012%20 decodes to " 12 " and is trimmed to "12", while %2B stays a real plus sign.
        QTest::newRow("zelvo link long keys, escapes")
            << "zelvo://pair?host=10.0.0.5&pairing_code=%2012%20&store_name=Caf%C3%A9%20%2B%20Bar"
            << payload("10.0.0.5", 8089, "12", QStringLiteral("Café + Bar"));
        // Links are stricter than JSON: a port that is present but empty or not a number refuses
        // the link, and only an absent one gives 8089.
        QTest::newRow("link empty port") << "zelvo://pair?ip=10.0.0.5&port=" << none;
        QTest::newRow("link port not a number") << "zelvo://pair?ip=10.0.0.5&port=80a" << none;
        // 65536 is one above the highest port number.
        QTest::newRow("link port out of range") << "zelvo://pair?ip=10.0.0.5&port=65536" << none;

        // http(s) links
        QTest::newRow("http link without query")
            << "http://192.168.1.20:9001" << payload("192.168.1.20", 9001);
        // The fallback is 8089 here too, not the 443 usual for https.
        QTest::newRow("https link without port")
            << "https://192.168.1.20/pair" << payload("192.168.1.20", 8089);
        QTest::newRow("http link query wins")
            << "http://10.0.0.1:1234/x?ip=10.0.0.9&port=9999&pin=77" << payload("10.0.0.9", 9999, "77");
        // This query has a pin but no port, so host and port 1234 come from the link itself.
        QTest::newRow("http link query port wins over link port")
            << "http://10.0.0.1:1234/?pin=5" << payload("10.0.0.1", 1234, "5");

        // plain addresses
        QTest::newRow("address with port") << "192.168.1.20:8090" << payload("192.168.1.20", 8090);
        QTest::newRow("plain host") << "pos-main.local" << payload("pos-main.local", 8089);
        QTest::newRow("plain host trimmed") << "  10.0.0.5  " << payload("10.0.0.5", 8089);
        // Blanks are cut at the ends only; one inside the address refuses it.
        QTest::newRow("address with blank inside") << "10.0.0.5 :8089" << none;
        QTest::newRow("address ending in colon") << "10.0.0.5:" << none;
        QTest::newRow("text starting with colon") << ":8089" << none;
        QTest::newRow("address port not a number") << "10.0.0.5:abc" << none;
        QTest::newRow("address port 0") << "10.0.0.5:0" << none;
        // Everything before the last colon is the host, so fe80::1:9000 gives fe80::1 and port
        // 9000.
        QTest::newRow("several colons split at the last") << "fe80::1:9000" << payload("fe80::1", 9000);
        QTest::newRow("non-ASCII host") << QStringLiteral("caisse-é") << none;
        QTest::newRow("host with slash") << "10.0.0.5/api" << none;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(std::optional<PairingPayload>, expected);
        const auto actual = PairingPayload::parse(text);
        QCOMPARE(describe(actual), describe(expected));
    }
};

QTEST_GUILESS_MAIN(TestPairingPayload)
#include "tst_pairingpayload.moc"
