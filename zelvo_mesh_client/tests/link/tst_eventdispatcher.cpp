// The event table's reading of a frame: which frames reach a row, what a row
// is handed, and when the screens are to be notified.
#include "DebugCapture.h"
#include "link/EventDispatcher.h"

#include "utils/MapReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The handlers capture this, so a Rows object must stay where it was built: a copy would still
// write to the lists of the first one.
struct Rows {
    EventDispatcher table;
    QList<QJsonValue> anyCalls;
    QList<QJsonValue> objectCalls;
    int quietCalls = 0;

    Rows() {
        table.add("TEST_ANY"_L1, EventPayload::any, [this](const FieldValue &v) {
            anyCalls << v.toJsonValue();
            return true;
        });
        table.add("TEST_OBJECT"_L1, EventPayload::object, [this](const FieldValue &v) {
            objectCalls << v.toJsonValue();
            return true;
        });
        // This row runs and declines to notify, so dispatch returns false here just as it does for
        // an unknown name; quietCalls tells the two apart.
        table.add("TEST_QUIET"_L1, EventPayload::any, [this](const FieldValue &) {
            ++quietCalls;
            return false;
        });
        // The body has no return statement, so without the explicit bool the lambda would return
        // void, unlike the other rows.
        table.add("TEST_FAILING"_L1, EventPayload::any, [](const FieldValue &) -> bool {
            throw MapReadError(QStringLiteral("price"), QStringLiteral("number"));
        });
    }
};

} // namespace

class TestEventDispatcher : public QObject {
    Q_OBJECT
private slots:
    // "any" rows get the payload as it came (undefined when absent), "object"
    // rows only objects; the row decides whether to notify.
    void rowsGetTheirPayload() {
        Rows rows;
        QVERIFY(rows.table.dispatch(QStringLiteral(R"({"event":"TEST_ANY"})")));
        // The blanks around the name are cut before the lookup, so this frame counts as the second
        // call of TEST_ANY.
        QVERIFY(rows.table.dispatch(QStringLiteral(R"({"event":" TEST_ANY ","payload":5})")));
        // A list or a null is refused before the handler runs, which is why objectCalls holds one
        // entry after three TEST_OBJECT frames.
        QVERIFY(!rows.table.dispatch(QStringLiteral(R"({"event":"TEST_OBJECT","payload":[1]})")));
        QVERIFY(!rows.table.dispatch(QStringLiteral(R"({"event":"TEST_OBJECT","payload":null})")));
        QVERIFY(rows.table.dispatch(QStringLiteral(R"({"event":"TEST_OBJECT","payload":{"id":"t1"}})")));
        QVERIFY(!rows.table.dispatch(QStringLiteral(R"({"event":"TEST_QUIET","payload":{}})")));

        QCOMPARE(rows.anyCalls.size(), 2);
        QVERIFY(rows.anyCalls.at(0).isUndefined());
        QCOMPARE(rows.anyCalls.at(1).toInt(), 5);
        QCOMPARE(rows.objectCalls.size(), 1);
        QCOMPARE(rows.objectCalls.at(0).toObject().value("id"_L1).toString(), QStringLiteral("t1"));
        QCOMPARE(rows.quietCalls, 1);
    }

    void framesThatReachNoRow_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("logged");
        QTest::newRow("not JSON") << "{not json" << true;
        // Each object is valid alone, but the text as a whole is not one JSON value.
        QTest::newRow("two values") << "{},{}" << true;
        QTest::newRow("a failing row") << R"({"event":"TEST_FAILING"})" << true;
        QTest::newRow("list") << "[1,2]" << false;
        QTest::newRow("number") << "12" << false;
        // From here down to the last row the text is sound JSON, and finding no row for it is
        // silent rather than an error.
        QTest::newRow("no event") << R"({"payload":{}})" << false;
        QTest::newRow("blank event") << R"({"event":"  "})" << false;
        QTest::newRow("unknown event") << R"({"event":"NO_SUCH_EVENT","payload":{}})" << false;
        QTest::newRow("lower-case name") << R"({"event":"test_any"})" << false;
    }
    void framesThatReachNoRow() {
        QFETCH(QString, frame);
        QFETCH(bool, logged);
        Rows rows;
        DebugCapture debug;
        // In the TEST_FAILING case this also shows that dispatch catches the handler's exception
        // and turns it into false.
        QVERIFY(!rows.table.dispatch(frame));
        QVERIFY(rows.anyCalls.isEmpty() && rows.objectCalls.isEmpty());
        // Comparing with the flag checks both ways: a missing log line fails the first three
        // cases, an extra one fails the others.
        QCOMPARE(
            debug.anyLineStartsWith(QStringLiteral("[ZelvoSatelliteClient] Failed parsing WS message: ")),
            logged);
    }
};

QTEST_GUILESS_MAIN(TestEventDispatcher)
#include "tst_eventdispatcher.moc"
