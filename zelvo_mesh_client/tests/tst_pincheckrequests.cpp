/*
 * Checks the PIN request builders, the readers of their answers and the PIN shape rule as plain
 * functions, with no master or network behind them. A typed PIN goes through waiterLogin or
 * supervisorCheck, which give the request to send or, for a blank supervisor PIN, a ready refusal.
 * JSON answers then go through readSupervisorCheckAnswer or readWaiterLoginAnswer, and both rely
 * on the same reading of "authorized". The tests share nothing but constants, so they can run in
 * any order.
 */
#include "writes/PinCheckRequests.h"
#include "writes/PinShape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace PinCheckRequests;

namespace {
// Text that does not parse gives an empty object, not an error, so a typing slip in a literal
// shows up only as a failed comparison.
QJsonObject map(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
const QString kDevice = QStringLiteral("dev-1");
const QString kName = QStringLiteral("Terminal 2");
} // namespace

// QTest columns and QFETCH carry values through the meta-type system, so the result struct has to
// be declared here, before the class that uses it as a column.
Q_DECLARE_METATYPE(SupervisorPinResult)

class TestPinCheckRequests : public QObject {
    Q_OBJECT
private slots:
    void waiterLoginRequest_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("sent");
        // The outer blanks go but the leading zero stays: " 0735 " is sent as the text "0735".
        // Reading the PIN as a number anywhere on the way would make it 735.
        QTest::newRow("trimmed") << " 0735 "
                                 << "0735";
        // Sent even when empty: the waiter session refuses short PINs itself.
        QTest::newRow("empty") << ""
                               << "";
        // The builder trims and does no more. "12ab" reaches the body although the shape check at
        // the end of this class would refuse such a PIN.
        QTest::newRow("letters go as typed") << "12ab"
                                             << "12ab";
    }
    void waiterLoginRequest() {
        QFETCH(QString, pin);
        QFETCH(QString, sent);
        const RpcRequest request = waiterLogin(pin, kDevice, kName);
        QCOMPARE(request.path, QStringLiteral("/api/waiter/auth"));
        // The whole body is compared, so an extra field fails the test just as a missing one does.
        QCOMPARE(request.body, (QJsonObject{{"pin", sent}, {"device_id", kDevice}, {"device_name", kName}}));
        // A login is an answer for the person standing there now, so it must not wait in the
        // outbox, and with no replay to recognise it carries no idempotency key.
        QVERIFY(!request.queueOnNetworkFailure);
        QVERIFY(!request.idempotencyKey);
    }

    void supervisorRequest() {
        const auto built = supervisorCheck(QStringLiteral(" 9876 "), kDevice, kName);
        // supervisorCheck returns a variant. get_if gives null when the other alternative is held,
        // and QVERIFY leaves the test then, before the pointer is used below.
        const auto *request = std::get_if<RpcRequest>(&built);
        QVERIFY(request);
        QCOMPARE(request->path, QStringLiteral("/api/kiosk/verify-supervisor-pin"));
        QCOMPARE(request->body,
                 (QJsonObject{{"pin", "9876"}, {"device_id", kDevice}, {"device_name", kName}}));
        QVERIFY(!request->queueOnNetworkFailure);
        QVERIFY(!request->idempotencyKey);
    }

    void emptySupervisorPinSendsNothing_data() {
        QTest::addColumn<QString>("pin");
        QTest::newRow("empty") << "";
        // A space and a tab are trimmed to nothing, so this row must end like the empty one. A
        // check for emptiness made before trimming would let it through.
        QTest::newRow("blank") << " \t ";
    }
    void emptySupervisorPinSendsNothing() {
        QFETCH(QString, pin);
        const auto built = supervisorCheck(pin, kDevice, kName);
        const auto *refused = std::get_if<SupervisorPinResult>(&built);
        QVERIFY(refused);
        // The refusal has the same type as a read answer, so a caller can show it without a
        // special case. The comparison covers the text, the flag and the absent name together.
        QCOMPARE(*refused,
                 (SupervisorPinResult{.message = QStringLiteral("Veuillez saisir le code PIN superviseur."),
                                      .success = false,
                                      .supervisorName = std::nullopt}));
    }

    // Fail closed: only an absent "authorized" or a clear yes lets a
    // successful answer through.
    void authorizedReading_data() {
        QTest::addColumn<QString>("authorized"); // JSON of the value; "" for missing
        QTest::addColumn<bool>("allows");
        QTest::newRow("missing") << "" << true;
        QTest::newRow("null") << "null" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        // Numbers count by being non-zero, not by being 1: 2 allows, while 0 and 0.0 further down
        // refuse.
        QTest::newRow("2") << "2" << true;
        QTest::newRow("text true") << "\" TRUE \"" << true;
        QTest::newRow("text 1") << "\"1\"" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("text false") << "\"false\"" << false;
        QTest::newRow("text FALSE padded") << "\" FALSE \"" << false;
        QTest::newRow("text 0") << "\"0\"" << false;
        QTest::newRow("text no") << "\"no\"" << false;
        // An empty text is present but says nothing clear, so it refuses, unlike null, which is
        // read as if the key were absent.
        QTest::newRow("empty text") << "\"\"" << false;
        QTest::newRow("list") << "[true]" << false;
        QTest::newRow("map") << "{}" << false;
    }
    void authorizedReading() {
        QFETCH(QString, authorized);
        QFETCH(bool, allows);
        QJsonObject answer = map(R"({"success":true,"supervisor_name":"Lina"})");
        if (!authorized.isEmpty()) {
            // QJsonDocument holds an object or an array at the top, so a bare value such as 1 is
            // wrapped as [1], parsed, and taken out again at index 0.
            const QJsonDocument doc = QJsonDocument::fromJson(("[" + authorized + "]").toUtf8());
            answer.insert(QStringLiteral("authorized"), doc.array().at(0));
        }
        // In the "missing" row nothing was inserted, so value() returns an undefined QJsonValue.
        // That must allow, just as an explicit null does.
        QCOMPARE(authorizedAllows(answer.value(QStringLiteral("authorized"))), allows);
        const SupervisorPinResult check = readSupervisorCheckAnswer(answer);
        QCOMPARE(check.success, allows);
        QCOMPARE(check.message, allows ? QStringLiteral("Accès superviseur autorisé.")
                                       : QStringLiteral("Code PIN superviseur invalide."));
        // The waiter login fails closed the same way, and keeps the rest.
        const QJsonObject login = readWaiterLoginAnswer(answer);
        // toBool() gives false for anything that is not a JSON boolean, so an allowed login must
        // still hold a real true here.
        QCOMPARE(login.value(QStringLiteral("success")).toBool(), allows);
        QCOMPARE(login.value(QStringLiteral("supervisor_name")).toString(), QStringLiteral("Lina"));
    }

    void supervisorAnswer_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<SupervisorPinResult>("expected");
        QTest::newRow("authorised with name")
            << map(R"({"success":true,"authorized":true,"supervisor_name":"  Lina  "})")
            << SupervisorPinResult{QStringLiteral("Accès superviseur autorisé."), true,
                                   QStringLiteral("Lina")};
        // A "message" comes before "error" and before the built-in text, and is trimmed: "
        // Bienvenue  " becomes "Bienvenue".
        QTest::newRow("master text wins")
            << map(R"({"success":true,"message":"  Bienvenue  ","error":"x"})")
            << SupervisorPinResult{QStringLiteral("Bienvenue"), true, std::nullopt};
        QTest::newRow("blank name is none")
            << map(R"({"success":true,"supervisor_name":"   "})")
            << SupervisorPinResult{QStringLiteral("Accès superviseur autorisé."), true, std::nullopt};
        QTest::newRow("refused with error only")
            << map(R"({"success":false,"status_code":403,"error_code":"BAD_PIN","error":"PIN inconnu"})")
            << SupervisorPinResult{QStringLiteral("PIN inconnu"), false, std::nullopt};
        QTest::newRow("no master: the request path's text")
            << map(R"({"success":false,"error":"Aucune caisse principale connectée."})")
            << SupervisorPinResult{QStringLiteral("Aucune caisse principale connectée."), false,
                                   std::nullopt};
        // "success" is read more strictly than "authorized": the number 1 allows there but is no
        // success here, so the built-in refusal text is used.
        QTest::newRow("success 1 is no authorisation")
            << map(R"({"success":1})")
            << SupervisorPinResult{QStringLiteral("Code PIN superviseur invalide."), false, std::nullopt};
        // "authorized" overrides a true "success", yet the master's own text is kept so the user
        // learns the reason.
        QTest::newRow("authorized false with a master text")
            << map(R"({"success":true,"authorized":false,"message":"Droits insuffisants"})")
            << SupervisorPinResult{QStringLiteral("Droits insuffisants"), false, std::nullopt};
    }
    void supervisorAnswer() {
        QFETCH(QJsonObject, result);
        QFETCH(SupervisorPinResult, expected);
        const SupervisorPinResult check = readSupervisorCheckAnswer(result);
        QCOMPARE(check.message, expected.message);
        QCOMPARE(check.success, expected.success);
        QCOMPARE(check.supervisorName, expected.supervisorName);
    }

    // Neither answer has an "authorized" key, so the login reader has nothing to correct and must
    // return each object equal to its input, including keys it does not know.
    void waiterLoginAnswerOtherwiseUnchanged() {
        const QJsonObject ok =
            map(R"({"success":true,"name":"Ana","user_id":5,"role":"waiter","permissions":["openTable"]})");
        QCOMPARE(readWaiterLoginAnswer(ok), ok);
        const QJsonObject refused = map(R"({"success":false,"status_code":401,"error":"PIN invalide"})");
        QCOMPARE(readWaiterLoginAnswer(refused), refused);
    }

    // ASCII digits only: the ar_MA keyboard gives Arabic-Indic digits, which
    // QChar::isDigit accepts.
    void pinShape_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("4 digits") << "0735" << true;
        QTest::newRow("8 digits") << "12345678" << true;
        QTest::newRow("3 digits") << "123" << false;
        QTest::newRow("9 digits") << "123456789" << false;
        QTest::newRow("letter") << "12a4" << false;
        QTest::newRow("blank inside") << "12 34" << false;
        QTest::newRow("sign") << "-1234" << false;
        QTest::newRow("empty") << "" << false;
        // Four characters is an allowed length, so only the test for ASCII digits can refuse this
        // row and the three after it. The sign and inner blank rows above work the same way with
        // five characters.
        QTest::newRow("arabic-indic") << QStringLiteral("٠٧٣٥") << false;
        QTest::newRow("extended arabic-indic") << QStringLiteral("۱۲۳۴") << false;
        QTest::newRow("full-width") << QStringLiteral("１２３４") << false;
        QTest::newRow("mixed ascii and arabic") << QStringLiteral("12٣٤") << false;
    }
    void pinShape() {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(PinShape::isFourToEightAsciiDigits(pin), valid);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestPinCheckRequests)
#include "tst_pincheckrequests.moc"
