/*
 * Checks how void and comp requests for a table line are built, and how the replies to them become
 * a message, a success flag and a refresh decision. The request tests pass a filled struct and a
 * device id to a builder, then compare the path and the whole JSON body. The answer tests go the
 * other way, feeding hand-written reply objects to a reader, so nothing here needs a network. Qt
 * Test runs a slot once per row of its matching _data slot, and QFETCH finds values by column name
 * and type, so both slots must agree on them.
 */
#include "writes/CorrectionRequests.h"

#include <QJsonDocument>
#include <QTest>

using namespace CorrectionRequests;

namespace {
// A malformed literal gives an empty object with no parse error, so a typo here shows up only as a
// failed comparison further on.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
// Must stay equal to the device_id written in the expected bodies below.
const QString kDevice = QStringLiteral("dev-1");
} // namespace

class TestCorrectionRequests : public QObject {
    Q_OBJECT
private slots:
    // The padded row expects line id, signature, reason and PIN to be trimmed, while the operator
    // name keeps its spaces. The bare row expects blank line id and signature to drop their keys
    // entirely, not to send empty strings.
    void voidBody_data() {
        QTest::addColumn<QString>("lineId");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QJsonObject>("body");
        // item_index_or_product_id carries the product id 7, not the index 2; the two differ so
        // that a mix-up fails.
        QTest::newRow("everything")
            << " L1 "
            << " sig "
            << " Erreur de saisie "
            << " 1234 "
            << map(R"({"table_id":"T1","product_id":7,"item_index_or_product_id":7,"item_index":2,"line_id":"L1",
                      "item_signature":"sig","qty_to_void":1.5,"reason":"Erreur de saisie","supervisor_pin":"1234",
                      "operator_name":" Zoé ","device_id":"dev-1"})");
        // The PIN always goes, even empty; a blank reason becomes the default.
        QTest::newRow("bare")
            << "  "
            << ""
            << "   "
            << "" << map(R"({"table_id":"T1","product_id":7,"item_index_or_product_id":7,"item_index":2,
                                        "qty_to_void":1.5,"reason":"Annulation serveur","supervisor_pin":"",
                                        "operator_name":" Zoé ","device_id":"dev-1"})");
    }
    void voidBody() {
        QFETCH(QString, lineId);
        QFETCH(QString, signature);
        QFETCH(QString, reason);
        QFETCH(QString, pin);
        QFETCH(QJsonObject, body);
        // Designated initialisers must follow the order in which the struct declares its members.
        const RpcRequest request = voidSentTableItem({.tableId = QStringLiteral("T1"),
                                                      .itemIndex = 2,
                                                      .itemSignature = signature,
                                                      .lineId = lineId,
                                                      .operatorName = QStringLiteral(" Zoé "),
                                                      .productId = 7,
                                                      .qtyToVoid = 1.5,
                                                      .reason = reason,
                                                      .supervisorPin = pin},
                                                     kDevice);
        QCOMPARE(request.path, QStringLiteral("/api/tables/void-item"));
        // Queueing and the idempotency key lie outside the body, so the comparison below would not
        // notice a change in them.
        QVERIFY(!request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey);
        // Key order does not matter to this comparison, but a missing or extra key fails it.
        QCOMPARE(request.body, body);
    }

    void compBody_data() {
        QTest::addColumn<bool>("isComp");
        QTest::newRow("offer") << true;
        QTest::newRow("remove the offer") << false;
    }
    void compBody() {
        QFETCH(bool, isComp);
        // Index 0 is a real position and must still be sent, whereas the unset line id must leave
        // no line_id key.
        const auto built = compTableItem({.tableId = QStringLiteral("T1"),
                                          .isComp = isComp,
                                          .itemIndex = 0,
                                          .itemSignature = QStringLiteral("sig"),
                                          .lineId = std::nullopt,
                                          .operatorName = QStringLiteral("Zoé"),
                                          .productId = 3,
                                          .reason = QStringLiteral(" Anniversaire "),
                                          .supervisorPin = QStringLiteral(" 1234 ")},
                                         kDevice);
        // The builder returns either a request or a refusal. get_if gives null for the other
        // alternative, and QVERIFY then leaves the slot before the pointer is used.
        const auto *request = std::get_if<RpcRequest>(&built);
        QVERIFY(request);
        QCOMPARE(request->path, QStringLiteral("/api/waiter/table/comp-item"));
        QJsonObject expected = map(R"({"table_id":"T1","product_id":3,"item_index":0,"item_signature":"sig",
                                       "reason":"Anniversaire","supervisor_pin":"1234","operator_name":"Zoé",
                                       "device_id":"dev-1"})");
        // Offering and removing share the path and the other fields; only this flag tells them
        // apart.
        expected.insert(QStringLiteral("is_comp"), isComp);
        QCOMPARE(request->body, expected);
    }

    // Refused before anything else, when offering or removing.
    void compWithoutReasonIsRefused_data() {
        QTest::addColumn<bool>("isComp");
        QTest::addColumn<QString>("reason");
        QTest::newRow("offer, empty") << true << "";
        QTest::newRow("offer, blank") << true << "  ";
        // A tab counts as blank too, not only spaces.
        QTest::newRow("remove, blank") << false << " \t";
    }
    void compWithoutReasonIsRefused() {
        QFETCH(bool, isComp);
        QFETCH(QString, reason);
        const auto built =
            compTableItem({.tableId = QStringLiteral("T1"), .isComp = isComp, .reason = reason}, kDevice);
        const auto *refused = std::get_if<CorrectionResult>(&built);
        QVERIFY(refused);
        // Comparing with the helper alone would let a change of its wording pass, so the text is
        // also pinned below.
        QCOMPARE(*refused, missingCompReason());
        QCOMPARE(refused->message, QStringLiteral("Un motif est obligatoire pour offrir un article."));
    }

    // Text in the reply is trimmed and wins over the default, whether it comes from message or, on
    // refusal, from error. Without text, the success flag picks the default.
    void voidAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        QTest::newRow("success, no text") << map(R"({"success":true})") << "Article annulé." << true;
        QTest::newRow("success, master text")
            << map(R"({"success":true,"message":" Bon envoyé "})") << "Bon envoyé" << true;
        QTest::newRow("refused, no text") << map(R"({"success":false})") << "Échec de l'annulation." << false;
        QTest::newRow("refused, error")
            << map(R"({"success":false,"status_code":403,"error":"PIN refusé"})") << "PIN refusé" << false;
    }
    void voidAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(QString, message);
        QFETCH(bool, success);
        const VoidAnswer answer = readVoidAnswer(result);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(answer.result, (CorrectionResult{message, success}));
        QCOMPARE(answer.startRefresh, success);
    }

    void compAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("tabVersion"); // -1: none
        QTest::addColumn<bool>("hasItems");
        QTest::addColumn<bool>("startRefresh");
        // Returned lines make a refresh needless. A success without them asks for one, and its
        // tab_version 0 is expected to read as none. A refusal yields neither version nor lines,
        // even when the reply holds both, and starts no refresh.
        QTest::newRow("lines back") << map(R"({"success":true,"tab_version":5,"items":[{}]})")
                                    << "Article offert confirmé." << true << 5 << true << false;
        QTest::newRow("no lines: refresh") << map(R"({"success":true,"tab_version":0})")
                                           << "Article offert confirmé." << true << -1 << false << true;
        QTest::newRow("refused") << map(R"({"success":false,"tab_version":5,"items":[]})")
                                 << "Échec de l'opération offert." << false << -1 << false << false;
        QTest::newRow("refused with text") << map(R"({"success":false,"message":"Motif refusé"})")
                                           << "Motif refusé" << false << -1 << false << false;
    }
    void compAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(QString, message);
        QFETCH(bool, success);
        QFETCH(int, tabVersion);
        QFETCH(bool, hasItems);
        QFETCH(bool, startRefresh);
        const CompAnswer answer = readCompAnswer(result);
        QCOMPARE(answer.result, (CorrectionResult{message, success}));
        // QCOMPARE needs matching types, so the column's -1 becomes an empty optional and 5
        // becomes an optional holding 5.
        QCOMPARE(answer.tabVersion, tabVersion < 0 ? std::nullopt : std::optional<qint64>(tabVersion));
        // Only the presence of the lines is checked, not their content.
        QCOMPARE(answer.items.has_value(), hasItems);
        QCOMPARE(answer.startRefresh, startRefresh);
    }
};

// Runs under QCoreApplication, without a display. The moc include must follow because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestCorrectionRequests)
#include "tst_correctionrequests.moc"
