/*
 * Checks the request built for a billiard action and the reading of the master's answer to it.
 * Each test runs once per row of its matching _data slot. Bodies are compared whole, so an extra
 * or missing key fails as surely as a wrong value.
 */
#include "writes/BilliardActionRequests.h"

#include <QJsonDocument>
#include <QTest>

using namespace BilliardActionRequests;

namespace {
// Text that does not parse gives an empty object, so a typo in an expected body shows up as a
// failed comparison.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

class TestBilliardActionRequests : public QObject {
    Q_OBJECT
private slots:
    void request_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("capitals and blanks")
            << "  STOP "
            << " Zoé "
            << map(R"({"table_id":"B 1","action":"stop","operator_name":"Zoé","device_id":"dev-1"})");
        QTest::newRow("blank operator: device name")
            << "add_game"
            << "   "
            << map(R"({"table_id":"B 1","action":"add_game","operator_name":"Terminal 2","device_id":"dev-1"})");
        // An unknown action is not refused, but it is still lower-cased: "Rewind" goes out as
        // "rewind".
        QTest::newRow("unknown action goes as given")
            << "Rewind"
            << "Zoé"
            << map(R"({"table_id":"B 1","action":"rewind","operator_name":"Zoé","device_id":"dev-1"})");
    }
    void request() {
        QFETCH(QString, action);
        QFETCH(QString, operatorName);
        QFETCH(QJsonObject, body);
        const RpcRequest request = billiardAction(action, operatorName, QStringLiteral("B 1"),
                                                  QStringLiteral("dev-1"), QStringLiteral("Terminal 2"));
        QCOMPARE(request.path, QStringLiteral("/api/billiard/action"));
        QCOMPARE(request.body, body);
        // A network failure must not queue the action for later, and no idempotency key goes with
        // it.
        QVERIFY(!request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey);
    }

    void answer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasSession");
        QTest::newRow("with session")
            << map(R"({"success":true,"session":{"id":"s1","status":"active"}})") << true << true;
        QTest::newRow("without session") << map(R"({"success":true})") << true << false;
        // A session of the wrong type is dropped without turning the success into a failure.
        QTest::newRow("session not a map") << map(R"({"success":true,"session":"s1"})") << true << false;
        // A refusal hides the session even though a proper map came with it.
        QTest::newRow("refused") << map(R"({"success":false,"session":{"id":"s1"}})") << false << false;
    }
    void answer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, success);
        QFETCH(bool, hasSession);
        const BilliardActionAnswer answer = readBilliardActionAnswer(result);
        QCOMPARE(answer.success, success);
        QCOMPARE(answer.session.has_value(), hasSession);
        // QCOMPARE leaves the test on a mismatch, so the optional is known to be filled when it is
        // dereferenced here.
        if (hasSession) QCOMPARE(*answer.session, result.value(QStringLiteral("session")).toObject());
    }
};

QTEST_GUILESS_MAIN(TestBilliardActionRequests)
#include "tst_billiardactionrequests.moc"
