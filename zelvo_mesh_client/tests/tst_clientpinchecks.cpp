// The client's PIN checks: the live answers read fail-closed, the demo's own
// answers, and a late answer of a master left for the demo.
#include "SatelliteClientTestKit.h"

#include <QJsonArray>

using namespace testkit;
using Client = ZelvoSatelliteClient;
using SupervisorResult = PinCheckRequests::SupervisorPinResult;

namespace {
// Both paths serve to script the fake master's answer and to look up the request it received, so a
// test can't check another route than the one it scripted.
const QString kAuth = QStringLiteral("/api/waiter/auth");
const QString kSupervisor = QStringLiteral("/api/kiosk/verify-supervisor-pin");
} // namespace

// The live tests share one order: connectedClient brings the link up, the answer is scripted on
// the master, and only then is the check started and awaited through done(). The demo tests create
// no master, so whatever they get was produced inside the client.
class TestClientPinChecks : public QObject {
    Q_OBJECT
private slots:
    // Qt Test also calls this after every data row, so events still posted by one row's client are
    // delivered before the next row builds its own.
    void cleanup() { drainEvents(); }

    // The answers all come with HTTP 200, so only the body decides. An absent or null "authorized"
    // leaves the login accepted unless "success" is false, while false, 0 and their text forms
    // refuse it.
    void liveLoginReadsAuthorizedFailClosed_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("success");
        QTest::newRow("absent") << QJsonObject{{"success", true}, {"name", "Ana"}} << true;
        QTest::newRow("null") << QJsonObject{{"authorized", QJsonValue::Null}} << true;
        QTest::newRow("true") << QJsonObject{{"authorized", true}} << true;
        // "authorized" outranks "success": the master says true for the latter, yet the login must
        // fail.
        QTest::newRow("false") << QJsonObject{{"success", true}, {"authorized", false}} << false;
        QTest::newRow("0") << QJsonObject{{"authorized", 0}} << false;
        // The text is compared without its surrounding spaces and without regard to case, so "
        // FALSE " refuses just like false.
        QTest::newRow("text false") << QJsonObject{{"authorized", " FALSE "}} << false;
        QTest::newRow("text 0") << QJsonObject{{"authorized", "0"}} << false;
        QTest::newRow("refused") << QJsonObject{{"success", false}, {"error", "PIN inconnu"}} << false;
    }
    void liveLoginReadsAuthorizedFailClosed() {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, success);
        FakeMaster master;
        QVERIFY(master.isListening());
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        master.on("POST", kAuth).json(200, answer);
        // The spaces around the PIN are typed on purpose: the request body below must carry "1234"
        // without them.
        const auto login = start(c->authenticateWaiterPin(QStringLiteral(" 1234 ")));
        QTRY_VERIFY(login.done());
        QCOMPARE(login.value().ok(), success);
        // The client writes its own verdict under "success". In the "null" row the master sends no
        // such key and true is expected; in the "false" row it sends true and false is expected.
        // That is why the loop below leaves this key out.
        QCOMPARE(login.value().answer.value("success").toBool(), success);
        const QJsonObject body = master.lastRequest("POST", kAuth).json();
        QCOMPARE(body.value("pin").toString(), QStringLiteral("1234"));
        QCOMPARE(body.value("device_id").toString(), c->deviceId());
        QCOMPARE(body.value("device_name").toString(), c->deviceName());
        // Unlike the queued writes of the outbox, a login carries no idempotency key.
        QVERIFY(!body.contains("idempotency_key"));
        // The master's keys reach the caller.
        for (auto it = answer.constBegin(); it != answer.constEnd(); ++it)
            if (it.key() != "success") QCOMPARE(login.value().answer.value(it.key()), it.value());
    }

    // Each row gives the HTTP status and body, then the verdict, message and name the caller must
    // see. When the master sends no text, a fixed message for acceptance or refusal takes its
    // place.
    void liveSupervisorCheck_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // N() is an absent name, which does not compare equal to an optional holding an empty
        // string.
        QTest::addColumn<std::optional<QString>>("name");
        using N = std::optional<QString>;
        QTest::newRow("authorised, no key")
            << 200 << QJsonObject{{"success", true}} << true << "Accès superviseur autorisé." << N();
        QTest::newRow("authorized false") << 200 << QJsonObject{{"success", true}, {"authorized", false}}
                                          << false << "Code PIN superviseur invalide." << N();
        QTest::newRow("authorized text 0")
            << 200 << QJsonObject{{"authorized", "0"}} << false << "Code PIN superviseur invalide." << N();
        // No "success" key is needed with status 200. Message and name are both trimmed: " OK "
        // becomes "OK" and " Sami " becomes "Sami".
        QTest::newRow("named") << 200 << QJsonObject{{"message", " OK "}, {"supervisor_name", " Sami "}}
                               << true << "OK" << N("Sami");
        // A name of spaces only is trimmed to nothing and reported as absent, not as an empty
        // string.
        QTest::newRow("blank name") << 200 << QJsonObject{{"supervisor_name", "   "}} << true
                                    << "Accès superviseur autorisé." << N();
        // The master's own "error" text replaces the fixed refusal message.
        QTest::newRow("refused with text")
            << 403 << QJsonObject{{"error", "Refusé"}} << false << "Refusé" << N();
    }
    void liveSupervisorCheck() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, name);
        FakeMaster master;
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        master.on("POST", kSupervisor).json(status, answer);
        const auto check = start(c->verifySupervisorPin(QStringLiteral("5678")));
        QTRY_VERIFY(check.done());
        // A "no" from the master is refused, whether it came as a 403 or as a 200 with
        // "authorized" false. The value failed is kept for checks that nobody judged, as in the
        // late answer tests below.
        QCOMPARE(check.value().status, success ? WriteStatus::done : WriteStatus::refused);
        QCOMPARE(check.value().answer.success, success);
        QCOMPARE(check.value().answer.message, message);
        QCOMPARE(check.value().answer.supervisorName, name);
        QCOMPARE(master.lastRequest("POST", kSupervisor).json().value("pin").toString(),
                 QStringLiteral("5678"));
    }

    // A PIN of spaces only is answered by the client itself, with a message asking for a PIN
    // instead of one calling it invalid. The request count of 0 proves that the connected master
    // was never asked.
    void blankSupervisorPinSendsNothing() {
        FakeMaster master;
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        const auto check = start(c->verifySupervisorPin(QStringLiteral("   ")));
        QTRY_VERIFY(check.done());
        QCOMPARE(check.value().status, WriteStatus::refused);
        QCOMPARE(check.value().answer,
                 (SupervisorResult{.message = "Veuillez saisir le code PIN superviseur.", .success = false}));
        QCOMPARE(master.requestCount("POST", kSupervisor), 0);
    }

    // The client is built but never connected. It gets 0735, the PIN demoLogin accepts, to show
    // that the demo's rules don't leak into a client that isn't in demo mode.
    void liveLoginWithoutMasterFails() {
        Stores stores;
        Client c(stores.options());
        const auto login = start(c.authenticateWaiterPin(QStringLiteral("0735")));
        QTRY_VERIFY(login.done());
        // The demo PIN means nothing outside the demo.
        QCOMPARE(login.value().status, WriteStatus::failed);
        QCOMPARE(login.value().answer.value("success").toBool(), false);
        // Checked before the comparison below, which would also pass if both texts were absent.
        QVERIFY(login.value().message);
        QCOMPARE(c.lastRpcError(), login.value().message);
    }

    // The rows sit on both sides of the limits: 4 and 8 digits pass, 3 and 9 don't, counted after
    // trimming. 0735 differs from other valid PINs only in the name it returns.
    void demoLogin_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("name");
        QTest::newRow("demo PIN") << " 0735 " << true << "Maelric (Démo)";
        QTest::newRow("4 digits") << "1234" << true << "Serveur Démo";
        QTest::newRow("8 digits") << "12345678" << true << "Serveur Démo";
        QTest::newRow("3 digits") << "123" << false << "";
        QTest::newRow("9 digits") << "123456789" << false << "";
        QTest::newRow("letters") << "12a4" << false << "";
        // Four characters that Unicode classes as decimal digits, so a check built on
        // QChar::isDigit would let them through. Only 0 to 9 may count.
        QTest::newRow("arabic-indic") << QString::fromUtf16(u"\u0661\u0662\u0663\u0664") << false << "";
    }
    void demoLogin() {
        QFETCH(QString, pin);
        QFETCH(bool, success);
        QFETCH(QString, name);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        const auto login = start(c.authenticateWaiterPin(pin));
        QTRY_VERIFY(login.done());
        QCOMPARE(login.value().ok(), success);
        const QJsonObject map = login.value().answer;
        QCOMPARE(map.value("success").toBool(), success);
        // A refused login is checked for its error text only; the identity keys below belong to an
        // accepted one.
        if (!success) {
            QCOMPARE(map.value("error").toString(),
                     QStringLiteral("Veuillez saisir un code PIN à 4 chiffres (ex. 0735)."));
            return;
        }
        // The same name must be found under all three keys, whichever of them a caller reads.
        for (const char *key : {"name", "waiter_name", "staff_name"})
            QCOMPARE(map.value(key).toString(), name);
        QCOMPARE(map.value("user_id").toString(), QStringLiteral("demo_waiter_1"));
        QCOMPARE(map.value("role").toString(), QStringLiteral("waiter"));
        QCOMPARE(map.value("permissions").toArray().size(), 6);
        QCOMPARE(map.value("demo_mode").toBool(), true);
    }

    // The same limits of 4 to 8 digits as for the demo login, with full-width digits as the
    // Unicode case.
    void demoSupervisorCheck_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("success");
        QTest::newRow("4 digits") << "0000" << true;
        QTest::newRow("8 digits") << " 87654321 " << true;
        QTest::newRow("3 digits") << "123" << false;
        QTest::newRow("letter") << "12b45" << false;
        QTest::newRow("full-width") << QString::fromUtf16(u"\uff11\uff12\uff13\uff14") << false;
    }
    void demoSupervisorCheck() {
        QFETCH(QString, pin);
        QFETCH(bool, success);
        Stores stores;
        Client c(stores.options());
        c.enterDemoMode();
        const auto check = start(c.verifySupervisorPin(pin));
        QTRY_VERIFY(check.done());
        if (success) {
            QCOMPARE(check.value().answer, (SupervisorResult{.message = "Accès superviseur autorisé (Démo).",
                                                             .success = true,
                                                             .supervisorName = "Superviseur Démo"}));
        } else {
            // The whole result is compared, so a supervisor name left in a refused answer would
            // fail here too.
            QCOMPARE(check.value().answer,
                     (SupervisorResult{.message =
                                           "Code PIN superviseur invalide (4 chiffres requis en mode démo).",
                                       .success = false}));
        }
    }

    // A check still out when the demo starts: its late answer is dropped and
    // does not speak for the demo's link. Nothing judged the PIN, so the
    // check says it could not be made rather than calling the PIN wrong.
    void lateLiveAnswerAfterEnteringDemoIsDropped() {
        FakeMaster master;
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        // The master takes the request but holds its answer until answerHeld sends it.
        master.on("POST", kSupervisor).silence();
        const auto check = start(c->verifySupervisorPin(QStringLiteral("1234")));
        // The request must have reached the master before the demo starts; otherwise the check
        // might not be under way when the mode changes.
        QTRY_COMPARE(master.heldCount(), 1);
        c->enterDemoMode();
        // An expired token concerns the live link, so acting on this answer would show in the
        // connection state or the error fields checked at the end.
        QVERIFY(master.answerHeld(FakeReply::json(401, QJsonObject{{"error_code", "TOKEN_EXPIRED"}})));
        QTRY_VERIFY(check.done());
        QCOMPARE(check.value().status, WriteStatus::failed);
        QCOMPARE(check.value().answer.success, false);
        QCOMPARE(check.value().answer.message,
                 QStringLiteral("Le code PIN superviseur n'a pas pu être vérifié. Réessayez."));
        QVERIFY(c->isDemoMode());
        QCOMPARE(c->connectionState(), SatelliteConnectionState::connected);
        QCOMPARE(c->lastRpcError(), std::nullopt);
        QCOMPARE(c->lastErrorCode(), std::nullopt);
    }

    // The same for a waiter's login: its dropped answer says the PIN could
    // not be checked, never that it is wrong.
    void lateLoginAnswerAfterEnteringDemoSaysItWasNotChecked() {
        FakeMaster master;
        Stores stores;
        auto c = connectedClient(master, stores);
        QVERIFY(c);
        master.on("POST", "/api/waiter/auth").silence();
        const auto login = start(c->authenticateWaiterPin(QStringLiteral("1234")));
        QTRY_COMPARE(master.heldCount(), 1);
        c->enterDemoMode();
        // The late answer is a success on purpose: accepting it would log a waiter of the real
        // master into the demo.
        QVERIFY(master.answerHeld(FakeReply::json(200, QJsonObject{{"success", true}, {"name", "Lina"}})));
        QTRY_VERIFY(login.done());
        QCOMPARE(login.value().status, WriteStatus::failed);
        // Comparing the whole object also proves that the name "Lina" did not slip through from
        // the dropped answer.
        QCOMPARE(login.value().answer,
                 (QJsonObject{{"success", false},
                              {"error", QStringLiteral("Le code PIN n'a pas pu être vérifié. Réessayez.")}}));
    }
};

// Runs on a QCoreApplication, so the event loop the link needs is there without a display.
QTEST_GUILESS_MAIN(TestClientPinChecks)
#include "tst_clientpinchecks.moc"
