/*
 * Checks how a JSON answer becomes a payment result, and what a directly built failure holds. Each
 * row of fromMap_data pairs an answer with the fields it must give; fromMap runs once per row and
 * compares the getters first, then the whole set of fields. The failure test takes the other way
 * in, with a code and a message instead of an answer.
 */
#include "WaiterPaymentResult.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse, or whose top level is not an object, gives an empty object, so a row's
// JSON must be well formed to test more than the empty answer.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
using F = WaiterPaymentResult::Fields;
} // namespace

// Lets the struct travel inside a QVariant, as addColumn and QFETCH require. The macro has to stay
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(WaiterPaymentResult::Fields)

class TestWaiterPaymentResult : public QObject {
    Q_OBJECT
private slots:
    void fromMap_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<F>("expected");

        QTest::newRow("empty") << QJsonObject() << F{};
        // Both references are given and ticket_ref wins over L1; the null error_code leaves
        // errorCode unset.
        QTest::newRow("full success")
            << map(R"({"success":true,"ticket_ref":"TK-0042","local_ref":"L1","total_ttc":48.5,"tip_amount":2,
                      "change_due":1.5,"payment_method":"split","printed":true,"print_message":"Imprimé",
                      "billiard_settled":true,"billiard_amount":20,"table_status":"paidCleaning",
                      "error_code":null,"message":"Table encaissée"})")
            << F{.success = true,
                 .ticketRef = QStringLiteral("TK-0042"),
                 .totalTtc = 48.5,
                 .tipAmount = 2,
                 .changeDue = 1.5,
                 .paymentMethod = QStringLiteral("split"),
                 .printed = true,
                 .printMessage = QStringLiteral("Imprimé"),
                 .billiardSettled = true,
                 .billiardAmount = 20,
                 .tableStatus = QStringLiteral("paidCleaning"),
                 .message = QStringLiteral("Table encaissée")};
        QTest::newRow("local ref when the ticket ref is null")
            << map(R"({"success":true,"ticket_ref":null,"local_ref":"L7"})")
            << F{.success = true, .ticketRef = QStringLiteral("L7")};
        // A number counts as a present reference, so 42 becomes "42" and L7 is not used as the
        // fallback.
        QTest::newRow("numeric ticket ref becomes text")
            << map(R"({"ticket_ref":42,"local_ref":"L7"})") << F{.ticketRef = QStringLiteral("42")};
        // The number 1 and the text "true" are not the JSON value true, so all three flags stay
        // false.
        QTest::newRow("flags only for true")
            << map(R"({"success":1,"printed":"true","billiard_settled":1})") << F{};
        QTest::newRow("success as text") << map(R"({"success":"true"})") << F{};
        // The code is kept exactly as sent, with its spaces and its lower case.
        QTest::newRow("code, else code key; untrimmed")
            << map(R"({"success":false,"code":" table_modified ","error":"Conflit"})")
            << F{.errorCode = QStringLiteral(" table_modified ")};
        QTest::newRow("error_code wins over code")
            << map(R"({"success":false,"error_code":"TABLE_MODIFIED","code":"X","message":"Modifiée"})")
            << F{.errorCode = QStringLiteral("TABLE_MODIFIED"), .message = QStringLiteral("Modifiée")};
        // The request path puts its own text under "error": it never becomes the message.
        QTest::newRow("error text is not the message")
            << map(R"({"success":false,"error":"Erreur réseau lors de la communication avec la caisse principale."})")
            << F{};
        // Amounts tolerate surrounding spaces, unlike the code above: " 0.5 " reads as 0.5.
        QTest::newRow("numeric text amounts are read")
            << map(R"({"success":true,"total_ttc":"12.50","change_due":" 0.5 "})")
            << F{.success = true, .totalTtc = 12.5, .changeDue = 0.5};
        // A bad amount does not spoil the rest of the answer: success still reads true. A boolean
        // is no amount either, so true gives 0 and not 1.
        QTest::newRow("unreadable amounts read as 0")
            << map(R"({"success":true,"total_ttc":"douze","tip_amount":[1],"billiard_amount":{"a":1},"change_due":true})")
            << F{.success = true};
    }
    void fromMap() {
        QFETCH(QJsonObject, answer);
        QFETCH(F, expected);
        const WaiterPaymentResult result = WaiterPaymentResult::fromMap(answer);
        // The getters are compared one at a time because a failing QCOMPARE names the getter that
        // differs and ends the row, while the closing QVERIFY can only say that something does.
        QCOMPARE(result.success(), expected.success);
        QCOMPARE(result.ticketRef(), expected.ticketRef);
        QCOMPARE(result.totalTtc(), expected.totalTtc);
        QCOMPARE(result.tipAmount(), expected.tipAmount);
        QCOMPARE(result.changeDue(), expected.changeDue);
        QCOMPARE(result.paymentMethod(), expected.paymentMethod);
        QCOMPARE(result.printed(), expected.printed);
        QCOMPARE(result.printMessage(), expected.printMessage);
        QCOMPARE(result.billiardSettled(), expected.billiardSettled);
        QCOMPARE(result.billiardAmount(), expected.billiardAmount);
        QCOMPARE(result.tableStatus(), expected.tableStatus);
        QCOMPARE(result.errorCode(), expected.errorCode);
        QCOMPARE(result.message(), expected.message);
        QVERIFY(result.fields() == expected);
    }

    void failure() {
        const WaiterPaymentResult r =
            WaiterPaymentResult::failure(QStringLiteral("EMPTY_TABLE"), QStringLiteral("Aucun article."));
        QVERIFY(r == WaiterPaymentResult(F{.errorCode = QStringLiteral("EMPTY_TABLE"),
                                           .message = QStringLiteral("Aucun article.")}));
        // Neither a code nor a message is required: without both, a failure equals a default
        // result.
        QVERIFY(WaiterPaymentResult::failure(std::nullopt, std::nullopt) == WaiterPaymentResult());
        // No payment method was given to the failure, yet the getter answers "cash".
        QCOMPARE(r.paymentMethod(), QStringLiteral("cash"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it supplies the
// meta-object code of a Q_OBJECT class defined in a .cpp.
QTEST_GUILESS_MAIN(TestWaiterPaymentResult)
#include "tst_waiterpaymentresult.moc"
