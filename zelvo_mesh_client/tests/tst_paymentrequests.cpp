/*
 * Checks how a payment input becomes a request for the master and how the master's answer becomes
 * an outcome. Both directions are plain function calls on values, so no request is sent. The
 * request tests take one fully filled input, change the fields under test and compare the built
 * body with JSON text. The answer tests feed literal answers to the reader and compare the
 * decisions it returns. No test keeps state for another, so their order does not matter.
 */
#include "writes/PaymentRequests.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace PaymentRequests;

namespace {
// Text that does not parse gives an empty object instead of an error, so a typo in a literal shows
// up only as a failed comparison, or not at all in a row that expects nothing to happen.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
const QString kDevice = QStringLiteral("dev-1");

// The padding around the key and the PIN lets the tests see the trimming, while the space, slash
// and accent in the table id must reach the body unchanged. Each call returns a new value, so a
// test can alter its copy freely.
PayTableInput cashPayment() {
    return {.amountPaid = 50,
            .baseVersion = 6,
            .idempotencyKey = QStringLiteral(" pay-key-1 "),
            .method = QStringLiteral("cash"),
            .printReceipt = true,
            .supervisorPin = QStringLiteral(" 4321 "),
            .tableId = QStringLiteral("A 1/é"),
            .waiterId = 3,
            .waiterName = QStringLiteral("Ana"),
            .cardAmount = 0,
            .cashAmount = 50,
            .tipAmount = 2.5};
}
} // namespace

class TestPaymentRequests : public QObject {
    Q_OBJECT
private slots:
    void fullBody() {
        const RpcRequest request = payTable(cashPayment(), kDevice);
        QCOMPARE(request.path, QStringLiteral("/api/waiter/tables/pay"));
        // A payment lost on the link must come back as a failure instead of waiting in the outbox
        // for a later replay.
        QVERIFY(!request.queueOnNetworkFailure);
        QCOMPARE(request.idempotencyKey, std::optional<QString>(QStringLiteral("pay-key-1")));
        // Whole objects are compared: key order is irrelevant, but one missing or additional key
        // fails, so a new body field has to be added here too.
        QCOMPARE(request.body,
                 map(R"({"table_id":"A 1/é","payment_method":"cash","waiter_name":"Ana","waiter_id":3,
                         "amount_paid":50,"cash_amount":50,"card_amount":0,"tip_amount":2.5,"print_receipt":true,
                         "base_version":6,"supervisor_pin":"4321","device_id":"dev-1"})"));
    }

    // What is left out: waiter id and base version of 0 or less, a tip of 0,
    // a blank PIN, an amount paid not given. The split amounts always go.
    void leftOutKeys() {
        PayTableInput in = cashPayment();
        in.amountPaid.reset();
        in.baseVersion = 0;
        in.waiterId = 0;
        in.tipAmount = 0;
        in.supervisorPin = QStringLiteral("   ");
        // Not every false or zero value is dropped: print_receipt false and cash_amount 0 still
        // appear in the expected body.
        in.printReceipt = false;
        in.cashAmount = 0;
        in.method = QStringLiteral("card");
        QCOMPARE(payTable(in, kDevice).body,
                 map(R"({"table_id":"A 1/é","payment_method":"card","waiter_name":"Ana","cash_amount":0,
                         "card_amount":0,"print_receipt":false,"device_id":"dev-1"})"));
        // Second round on the same input: absent and negative values must be left out just like
        // the zeros and the blank above. The amount paid is still unset from the first round.
        in.baseVersion.reset();
        in.waiterId = -1;
        in.tipAmount = -2;
        in.supervisorPin.reset();
        const QJsonObject body = payTable(in, kDevice).body;
        for (const char *key : {"base_version", "waiter_id", "tip_amount", "supervisor_pin", "amount_paid"})
            QVERIFY2(!body.contains(QLatin1String(key)), key);
    }

    // Trimming and lower-casing come before the lookup: " MIXED " becomes "mixed", then "split". A
    // method without a mapping keeps its cleaned text, as " Cheque " gives "cheque".
    void methodNormalisation_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("sent");
        QTest::newRow("MIXED padded") << " MIXED "
                                      << "split";
        QTest::newRow("mixed") << "mixed"
                               << "split";
        QTest::newRow("Card") << "Card"
                              << "card";
        QTest::newRow("split") << "split"
                               << "split";
        QTest::newRow("unknown kept") << " Cheque "
                                      << "cheque";
    }
    void methodNormalisation() {
        QFETCH(QString, method);
        QFETCH(QString, sent);
        QCOMPARE(normalizedMethod(method), sent);
        PayTableInput in = cashPayment();
        in.method = method;
        // Checked through the builder as well, so that the body cannot carry the raw method.
        QCOMPARE(payTable(in, kDevice).body.value(QStringLiteral("payment_method")).toString(), sent);
    }

    // The sheet's key is the key of every retry; a blank one is replaced by a
    // fresh UUID, never by a fixed text.
    void idempotencyKey() {
        QCOMPARE(paymentKey(QStringLiteral("  k-1 ")), QStringLiteral("k-1"));
        QCOMPARE(payTable(cashPayment(), kDevice).idempotencyKey,
                 payTable(cashPayment(), kDevice).idempotencyKey);
        // Accepts only a version 4 UUID in lower case without braces: the third group starts with
        // 4, the fourth with 8, 9, a or b.
        const QRegularExpression uuid4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        PayTableInput in = cashPayment();
        in.idempotencyKey = QStringLiteral("  ");
        // A missing key becomes an empty string here, which then fails the pattern.
        const QString first = payTable(in, kDevice).idempotencyKey.value_or(QString());
        const QString second = payTable(in, kDevice).idempotencyKey.value_or(QString());
        QVERIFY2(uuid4.match(first).hasMatch(), qPrintable(first));
        QVERIFY(uuid4.match(second).hasMatch());
        // Two builds from a blank key count as two payments, so a caller that retries must pass
        // the same non-blank key again.
        QVERIFY(first != second);
        // The request path adds the key to the body; the builder does not.
        QVERIFY(!payTable(in, kDevice).body.contains(QStringLiteral("idempotency_key")));
    }

    // Rows that settle nothing still expect free as the settled status, so that value means
    // something only when settle is true.
    void answer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<int>("settledStatus");
        QTest::addColumn<bool>("startRefresh");
        const int freeStatus = int(TableStatus::free);
        QTest::newRow("paid, cleaning") << map(R"({"success":true,"table_status":"paidCleaning"})") << true
                                        << int(TableStatus::paidCleaning) << false;
        QTest::newRow("paid, free") << map(R"({"success":true,"table_status":"free"})") << true << freeStatus
                                    << false;
        QTest::newRow("paid, no status") << map(R"({"success":true})") << true << freeStatus << false;
        // The status text is matched exactly: "paidcleaning" is not recognised and falls back to
        // free, like a missing status, yet the payment still settles.
        QTest::newRow("paid, other case")
            << map(R"({"success":true,"table_status":"paidcleaning"})") << true << freeStatus << false;
        QTest::newRow("paid, other text")
            << map(R"({"success":true,"table_status":"dirty"})") << true << freeStatus << false;
        // Only a JSON true counts as paid; the number 1 does not.
        QTest::newRow("success 1 is no payment") << map(R"({"success":1})") << false << freeStatus << false;
        QTest::newRow("tab modified")
            << map(R"({"success":false,"status_code":409,"error_code":"TABLE_MODIFIED","error":"x"})")
            << false << freeStatus << true;
        // The refresh code is accepted under "code" as well as under "error_code".
        QTest::newRow("tab modified as code")
            << map(R"({"success":false,"status_code":409,"code":"TABLE_MODIFIED"})") << false << freeStatus
            << true;
        QTest::newRow("lower-case code starts nothing")
            << map(R"({"success":false,"status_code":409,"error_code":"table_modified"})") << false
            << freeStatus << false;
        // The raw string needs its own delimiter, because the message ends in a parenthesis
        // followed by a quote, which would close a plain one early.
        QTest::newRow("server error")
            << map(R"j({"success":false,"status_code":503,"error":"Erreur serveur (HTTP 503)"})j") << false
            << freeStatus << false;
        QTest::newRow("network failure")
            << map(R"({"success":false,"error":"Erreur réseau lors de la communication avec la caisse principale."})")
            << false << freeStatus << false;
    }
    void answer() {
        QFETCH(QJsonObject, result);
        QFETCH(bool, settle);
        QFETCH(int, settledStatus);
        QFETCH(bool, startRefresh);
        const PaymentOutcome outcome = readPaymentAnswer(result);
        QCOMPARE(outcome.settle, settle);
        QCOMPARE(int(outcome.settledStatus), settledStatus);
        QCOMPARE(outcome.startRefresh, startRefresh);
        // The outcome must carry the same result as parsing the answer directly.
        QVERIFY(outcome.result == WaiterPaymentResult::fromMap(result));
    }

    // A failure of the link reaches the caller with neither code nor message:
    // lastRpcError tells what happened.
    void networkFailureCarriesNoCodeOrMessage() {
        // The answer does hold an "error" text, yet it must not surface as the result's message.
        const PaymentOutcome outcome =
            readPaymentAnswer(map(R"({"success":false,"error":"Aucune caisse principale connectée."})"));
        QVERIFY(!outcome.result.success());
        QVERIFY(!outcome.result.errorCode());
        QVERIFY(!outcome.result.message());
    }
};

QTEST_GUILESS_MAIN(TestPaymentRequests)
#include "tst_paymentrequests.moc"
