// The waiter session: login answers, role labels, permissions, initials,
// access questions, the ready alert, revocation, theme mode and dispose.
#include "FakeMasterAnswers.h"
#include "RecordingCueBackend.h"
#include "WaiterTestKit.h"
#include "state/WaiterSessionController.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace waitertest;
using Session = WaiterSessionController;

namespace {

// A session on a client linked to the fake master, which answers the PIN
// login as each test scripts it.
struct Fixture {
    // Member order matters. The client takes its options from the stores, so the stores must be
    // built before it, and the session receives a pointer to the client, so it comes after.
    // Destruction runs in reverse, which takes the session down while the client, the master and
    // the stores still exist.
    Stores stores;
    FakeMaster master;
    ZelvoSatelliteClient client{stores.clientOptions()};
    std::unique_ptr<Session> session;
    // Kept as a flag because a failed check inside the constructor would not stop the test that
    // called it. Tests that need the link check it first, so a broken link is reported there and
    // not as a strange login result.
    bool linked = false;

    // Links the client before the session exists, so the session starts on a client that has
    // already connected with the snapshot.
    explicit Fixture(const QJsonObject &snapshot = {},
                     std::chrono::milliseconds readyLife = std::chrono::seconds(7)) {
        linked = connectClient(master, client, snapshot);
        make(readyLife);
    }
    // The session is disposed before the client it uses, and events are drained while all members
    // are still alive. disposeStopsEverything has already disposed its session by then, so
    // dispose() has to accept repeated calls.
    ~Fixture() {
        session->dispose();
        client.dispose();
        uitest::drainEvents();
    }
    // Can be called again to replace the session with one that reads the same settings file. A
    // QSignalSpy on the earlier session does not follow the new one, so a spy has to be made after
    // the last make(). The alert life goes back to 7 seconds unless it is passed again.
    void make(std::chrono::milliseconds readyLife = std::chrono::seconds(7)) {
        Session::Options options;
        options.settingsFile = stores.settingsFile();
        options.readyAlertLife = readyLife;
        session = std::make_unique<Session>(&client, options);
    }
    // Gives back the error text, or nullopt when the waiter is logged in. A check such as
    // QVERIFY(!f.login(...)) therefore means that the login succeeded.
    std::optional<QString> login(const QJsonObject &answer, const QString &pin = QStringLiteral("1234")) {
        return loginThroughMaster(master, *session, answer, pin);
    }
    // Counts what reached the master, which separates a PIN refused by the session itself from one
    // refused by an answer.
    int loginsSent() const { return master.requestCount("POST", waiterAuthPath()); }
};

// The void flag travels as the number 1 and is left out altogether for an ordinary ticket, so the
// receiver has to cope with both a number and a missing key.
QJsonObject readyTicket(const QString &id, const QString &tableId, const QString &server,
                        bool voidNotice = false) {
    QJsonObject t{{"id", id},
                  {"status", "ready"},
                  {"table_id", tableId},
                  {"server_name", server},
                  {"order_number", "#12"}};
    if (voidNotice) t.insert("is_void_notice", 1);
    return t;
}

} // namespace

// Tests that need a session build their own Fixture, script what the master answers, and then act
// through the session's public calls. Qt Test runs a slot once for each row of its _data partner,
// and the Fixture is local to the slot, so no login, alert or stored setting carries over from one
// row to the next.
class TestSessionController : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row, when the row's Fixture has already been destroyed, and clears what that
    // destruction may have left in the event queue.
    void cleanup() { uitest::drainEvents(); }

    // The error column decides which half of loginAnswers() applies. Where it holds text, the name
    // column is not compared and stays empty.
    void loginAnswers_data() {
        QTest::addColumn<int>("status"); // 0: the connection drops without an answer
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error"); // empty: logged in
        QTest::addColumn<QString>("name");
        // The name is trimmed before it is kept, so " Amina " becomes "Amina".
        QTest::newRow("name") << 200 << QJsonObject{{"success", true}, {"name", " Amina "}} << ""
                              << "Amina";
        QTest::newRow("waiter_name when name is null")
            << 200 << QJsonObject{{"success", true}, {"name", QJsonValue::Null}, {"waiter_name", "Karim"}}
            << ""
            << "Karim";
        // An accepted login with no name is still a login: the waiter gets the default "Serveur".
        QTest::newRow("no name at all") << 200 << QJsonObject{{"success", true}} << ""
                                        << "Serveur";
        // Only the JSON boolean counts as success. The text "true" is refused, and as the answer
        // carries no error text, the general message is shown.
        QTest::newRow("success as text is a failure")
            << 200 << QJsonObject{{"success", "true"}, {"name", "A"}}
            << "Code PIN invalide. Vérifiez votre identifiant serveur."
            << "";
        // An explicit false in authorized overrules success. The accepted rows above leave the
        // field out, so its absence must not refuse anyone.
        QTest::newRow("authorized false is a failure")
            << 200 << QJsonObject{{"success", true}, {"authorized", false}, {"name", "A"}}
            << "Code PIN invalide. Vérifiez votre identifiant serveur."
            << "";
        QTest::newRow("error text") << 200 << QJsonObject{{"success", false}, {"error", " PIN inconnu "}}
                                    << "PIN inconnu"
                                    << "";
        QTest::newRow("message when error is absent")
            << 200 << QJsonObject{{"success", false}, {"message", "Compte désactivé"}} << "Compte désactivé"
            << "";
        // The choice between error and message goes by presence, not by content. An empty error is
        // still chosen, and being empty it leads to the general message instead of "Compte
        // désactivé".
        QTest::newRow("empty error hides the message")
            << 200 << QJsonObject{{"success", false}, {"error", ""}, {"message", "Compte désactivé"}}
            << "Code PIN invalide. Vérifiez votre identifiant serveur."
            << "";
        // There is no success field here. The status alone makes it a refusal, yet the text still
        // comes from the body.
        QTest::newRow("refused with an error status")
            << 422 << QJsonObject{{"message", "Compte désactivé"}} << "Compte désactivé"
            << "";
        // With nothing usable in the body, the text is built from the status, here 500.
        QTest::newRow("server error without text") << 500 << QJsonObject{} << "Erreur serveur (HTTP 500)"
                                                   << "";
        QTest::newRow("network failure")
            << 0 << QJsonObject{} << "Erreur réseau lors de la communication avec la caisse principale."
            << "";
    }
    void loginAnswers() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);
        QFETCH(QString, name);
        // Declared before the fixture so that it is in place when the session is made and outlives
        // it.
        ScopedCueRecorder cues;
        Fixture f;
        QVERIFY(f.linked);
        // Attached after the link is up, so the count below covers the login alone.
        QSignalSpy changed(f.session.get(), &Session::changed);
        if (status == 0)
            f.master.on("POST", waiterAuthPath()).drop();
        else
            f.master.on("POST", waiterAuthPath()).json(status, answer);
        const std::optional<QString> result = finish(uitest::start(f.session->loginWithPin("1234")));
        // Shows that the master was really asked, so an error in the result did not come from the
        // session's own length check.
        QVERIFY(f.loginsSent() >= 1);
        if (error.isEmpty()) {
            QCOMPARE(result, std::nullopt);
            QVERIFY(f.session->isAuthenticated());
            QCOMPARE(f.session->waiterName(), std::optional<QString>(name));
            // Name, role and permissions change together but are announced once. A notification
            // per field would let listeners see a half-replaced waiter.
            QCOMPARE(changed.count(), 1);
            QVERIFY(f.session->isInactivityTimerRunning());
            QTRY_COMPARE(cues.steps(), (QStringList{"click", "selectionHaptic"}));
        } else {
            QCOMPARE(result, std::optional<QString>(error));
            QVERIFY(!f.session->isAuthenticated());
            QCOMPARE(changed.count(), 0);
            QVERIFY(!f.session->isInactivityTimerRunning());
        }
        // A refused PIN is not a refused terminal: the link stays.
        QCOMPARE(f.client.connectionState(), SatelliteConnectionState::connected);
    }

    void shortPinIsRefusedWithoutAsking() {
        Fixture f;
        QVERIFY(f.linked);
        // The length is measured after trimming. " 123 " has five characters but only three count,
        // so it is refused; " 1234 " leaves four and passes.
        QCOMPARE(f.login(loginAccepted(), QStringLiteral(" 123 ")),
                 std::optional<QString>("Veuillez saisir au moins 4 chiffres."));
        QCOMPARE(f.loginsSent(), 0);
        QCOMPARE(f.login(loginAccepted(), QStringLiteral(" 1234 ")), std::nullopt);
        // Trimmed before it goes out.
        QCOMPARE(f.master.lastRequest("POST", waiterAuthPath()).json().value("pin").toString(),
                 QStringLiteral("1234"));
    }

    void loginFields() {
        Fixture f;
        QVERIFY(f.linked);
        // One answer covers several conversions. The number 42 is available both as text and as an
        // integer, " MANAGER " is matched without its spaces or case, and the permission list
        // loses the blank entry and the second "a", leaving a, b, c.
        QVERIFY(!f.login(QJsonObject{{"success", true},
                                     {"name", "Amina"},
                                     {"user_id", 42},
                                     {"role", " MANAGER "},
                                     {"permissions", QJsonArray{"a", " b ", "a", "", "c"}}}));
        QCOMPARE(f.session->waiterUserId(), std::optional<QString>("42"));
        QCOMPARE(f.session->waiterUserIdInt(), std::optional<qint64>(42));
        QCOMPARE(f.session->roleLabel(), QStringLiteral("Chef de salle"));
        QCOMPARE(f.session->permissions(), (QStringList{"a", "b", "c"}));
        QVERIFY(f.session->hasElevatedTableAccess());
        // Another waiter replaces the first; an id that is not a number gives none.
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "Karim"}, {"user_id", " w-7 "}}));
        QCOMPARE(f.session->waiterName(), std::optional<QString>("Karim"));
        // Unlike the name, a text id is kept exactly as sent, spaces included. Only the integer
        // form gives up on it.
        QCOMPARE(f.session->waiterUserId(), std::optional<QString>(" w-7 "));
        QCOMPARE(f.session->waiterUserIdInt(), std::nullopt);
        // The second answer has no role or permissions, and they must fall back to the defaults.
        // Keeping the manager's would hand Karim rights that belong to Amina.
        QCOMPARE(f.session->roleLabel(), QStringLiteral("Serveur"));
        QVERIFY(f.session->permissions().isEmpty());
    }

    // Label and elevated access are separate columns because neither follows from the other:
    // "caissier" has its own label without elevated access, while "administrateur" is shown as
    // sent and is elevated.
    void roleLabels_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("elevated");
        QTest::newRow("admin") << "admin"
                               << "Responsable" << true;
        QTest::newRow("administrator") << "Administrator"
                                       << "Responsable" << true;
        QTest::newRow("MANAGER") << "MANAGER"
                                 << "Chef de salle" << true;
        QTest::newRow("supervisor") << "supervisor"
                                    << "Chef de salle" << true;
        QTest::newRow("caissier") << "caissier"
                                  << "Caissier" << false;
        QTest::newRow("server") << " server "
                                << "Serveur" << false;
        // A role outside the known ones is shown as it was sent, not replaced by "Serveur".
        QTest::newRow("barman stays") << "barman"
                                      << "barman" << false;
        QTest::newRow("administrateur stays, elevated") << "administrateur"
                                                        << "administrateur" << true;
        // A role made only of spaces counts as no role, which gives the default label.
        QTest::newRow("empty") << "  "
                               << "Serveur" << false;
    }
    void roleLabels() {
        QFETCH(QString, role);
        QFETCH(QString, label);
        QFETCH(bool, elevated);
        Fixture f;
        QVERIFY(f.linked);
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}, {"role", role}}));
        QCOMPARE(f.session->roleLabel(), label);
        QCOMPARE(f.session->hasElevatedTableAccess(), elevated);
    }

    void parsePermissions_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("permissions");
        // True, 1, " 1 " and "TRUE" grant a permission; false, 0 and "yes" do not. The last key is
        // blank and is dropped although its flag is true. QJsonObject keeps its keys sorted, so
        // the expected order is alphabetical.
        QTest::newRow("map of flags") << QJsonValue(QJsonObject{{"a", true},
                                                                {"b", 1},
                                                                {"c", " 1 "},
                                                                {"d", "TRUE"},
                                                                {"e", false},
                                                                {"f", 0},
                                                                {"g", "yes"},
                                                                {" ", true}})
                                      << QStringList{"a", "b", "c", "d"};
        // A list keeps the order of first appearance. " a " is trimmed and then repeats "a", so it
        // goes, while "A" stays as a separate entry because parsing does not fold case.
        QTest::newRow("list with repeats")
            << QJsonValue(QJsonArray{"z", "a", "z", " a ", "A"}) << QStringList{"z", "a", "A"};
        // A single text is not taken as a list of one, so it grants nothing.
        QTest::newRow("plain text") << QJsonValue("accessAllTables") << QStringList{};
        // Undefined is what QJsonObject gives for a missing key, so an answer without permissions
        // can be passed straight in.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{};
        QTest::newRow("number") << QJsonValue(3) << QStringList{};
    }
    void parsePermissions() {
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, permissions);
        QCOMPARE(Session::parsePermissions(value), permissions);
    }

    void permissionsAndPayment() {
        // Cash is on, so a payment method exists, and not all waiters may collect. What remains to
        // decide the result is the permission or the role of each login below.
        Fixture f(QJsonObject{{"waiter_pay_enabled", true},
                              {"waiter_pay_allow_cash", true},
                              {"waiter_pay_allow_all_waiters", false}});
        QVERIFY(f.linked);
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}, {"permissions", QJsonArray{"*"}}}));
        // "*" grants whatever name is asked for, except a blank one, which is refused even to its
        // holder.
        QVERIFY(f.session->hasPermission(QStringLiteral("anything")));
        QVERIFY(!f.session->hasPermission(QStringLiteral("  ")));
        QVERIFY(f.session->canCollectPayment());
        // Granted in capitals and asked for in mixed case with spaces around it: the lookup trims
        // the question and ignores case, although parsing keeps the case.
        QVERIFY(!f.login(QJsonObject{
            {"success", true}, {"name", "A"}, {"permissions", QJsonArray{"COLLECTPAYMENTONWAITER"}}}));
        QVERIFY(f.session->hasPermission(QStringLiteral(" collectPaymentOnWaiter ")));
        QVERIFY(f.session->canCollectPayment());
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}}));
        QVERIFY(!f.session->canCollectPayment());
        // The admin role is enough by itself; this login carries no permissions at all.
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}, {"role", "admin"}}));
        QVERIFY(f.session->canCollectPayment());
    }

    void paymentNeedsAnEnabledMethod() {
        // Everything that could let a waiter collect is granted, by the setting for all waiters
        // and by "*" below, while all three methods are off. The missing method must win.
        Fixture f(QJsonObject{{"waiter_pay_enabled", true},
                              {"waiter_pay_allow_cash", false},
                              {"waiter_pay_allow_card", false},
                              {"waiter_pay_allow_mixed", false},
                              {"waiter_pay_allow_all_waiters", true}});
        QVERIFY(f.linked);
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}, {"permissions", QJsonArray{"*"}}}));
        QVERIFY(!f.session->canCollectPayment());
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // A single word gives its first two letters in capitals.
        QTest::newRow("one word") << "amina"
                                  << "AM";
        // The double space does not count as an empty word, and only the first two words are used,
        // so "dupont" adds nothing.
        QTest::newRow("three words") << "jean  pierre dupont"
                                     << "JP";
        QTest::newRow("one letter") << "k"
                                    << "K";
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        Fixture f;
        QVERIFY(f.linked);
        // The placeholder shown before anyone has logged in.
        QCOMPARE(f.session->waiterInitials(), QStringLiteral("SV"));
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", name}}));
        QCOMPARE(f.session->waiterInitials(), initials);
    }

    void readyAlertFollowsAccessAndLives() {
        ScopedCueRecorder cues;
        const QJsonArray tables{QJsonObject{{"id", "T1"}, {"name", "Table 1"}, {"waiter_name", "Amina"}},
                                QJsonObject{{"id", "T2"}, {"name", "Table 2"}, {"waiter_name", "Karim"}}};
        // In this mode access depends on who owns the table, which is what separates T1 from T2
        // for Amina. The life of 300 ms lets the alert be seen and then expire within the default
        // five-second wait of QTRY_VERIFY; the usual 7 seconds would outlast it.
        Fixture f(QJsonObject{{"waiter_table_access_mode", "ownOrdersOnly"}, {"tables", tables}},
                  std::chrono::milliseconds(300));
        QVERIFY(f.linked);
        FakeMaster &master = f.master;
        // Locked: nothing.
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K0", "T1", "Amina")}});
        // The ticket was taken in, and its alert (queued after the notification) had its turn.
        QVERIFY(fakemaster::settleFrames(master));
        // An absence cannot be polled for, so the queued work has to run before the check means
        // anything.
        zelvotest::runQueuedCalls();
        QVERIFY(!f.session->readyAlertOrder());

        QVERIFY(!f.login(loginAccepted(QStringLiteral("Amina"))));
        // Drops the cues of the login, so that the comparison below sees only those of the alert.
        cues.clear();
        QSignalSpy changed(f.session.get(), &Session::changed);
        // Another waiter's ticket and a void notice raise nothing.
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K1", "T2", "Karim")}});
        // Each silent ticket has a single reason to be held back: K1 is ready but on Karim's
        // table, K2 is on Amina's own table but is a void notice.
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K2", "T1", "Amina", true)}});
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K3", "T1", "Amina")}});
        QTRY_VERIFY(f.session->readyAlertOrder());
        QCOMPARE(f.session->readyAlertOrder()->id(), QStringLiteral("K3"));
        // Exactly one pair of cues also shows that K1 and K2 did not raise an alert briefly before
        // K3 replaced it.
        QTRY_COMPARE(cues.steps(), (QStringList{"alert", "heavyHaptic"}));
        // It goes by itself, with one notification.
        QTRY_VERIFY(!f.session->readyAlertOrder());
        // One notification when K3 appeared and one when it expired.
        QCOMPARE(changed.count(), 2);

        // A second ticket replaces the first; a lock clears it without a second notification.
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K4", "T1", "Amina")}});
        QTRY_VERIFY(f.session->readyAlertOrder());
        master.push("KITCHEN_ORDER_NEW", QJsonObject{{"order", readyTicket("K5", "T1", "Amina")}});
        QTRY_COMPARE(f.session->readyAlertOrder()->id(), QStringLiteral("K5"));
        changed.clear();
        f.session->lockWaiter();
        QVERIFY(!f.session->readyAlertOrder());
        QCOMPARE(changed.count(), 1);
    }

    void dismissReadyAlert() {
        Fixture f;
        QVERIFY(f.linked);
        // The admin role has elevated table access, which suits the ticket below: it names neither
        // a table nor a server.
        QVERIFY(!f.login(QJsonObject{{"success", true}, {"name", "A"}, {"role", "admin"}}));
        QSignalSpy changed(f.session.get(), &Session::changed);
        f.session->dismissReadyAlert(); // nothing shown: nothing notified
        QCOMPARE(changed.count(), 0);
        // Emitted on the client directly, without going through the master. The next line checks
        // without waiting, so the session must react within the signal itself.
        emit f.client.onOrderReady(
            KitchenOrder(KitchenOrder::Args{.id = "K9", .status = KitchenStatus::ready}));
        QVERIFY(f.session->readyAlertOrder());
        f.session->dismissReadyAlert();
        QVERIFY(!f.session->readyAlertOrder());
        // One for the alert appearing and one for its dismissal. The first call, with nothing
        // shown, must not have added a third.
        QCOMPARE(changed.count(), 2);
    }

    void revocationLocks() {
        Fixture f;
        QVERIFY(f.linked);
        QVERIFY(!f.login(loginAccepted()));
        // Unlike a refused PIN, which leaves the client connected, a revocation ends both the link
        // and the waiter's login.
        f.master.push("SESSION_REVOKED", QJsonObject{{"reason", "Terminal retiré"}});
        QTRY_VERIFY(!f.session->isAuthenticated());
        QCOMPARE(f.client.connectionState(), SatelliteConnectionState::revoked);
        // With nobody logged in, the label is the same default that a waiter without a role gets.
        QCOMPARE(f.session->roleLabel(), QStringLiteral("Serveur"));
        QVERIFY(!f.session->isInactivityTimerRunning());
    }

    void themeModeIsStoredAndRestored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "dark" << true;
        QTest::newRow("light") << "light" << false;
        QTest::newRow("DARK is not a value") << "DARK" << false;
        // An empty value here means that no setting is written at all, not that an empty text is
        // stored.
        QTest::newRow("nothing stored") << "" << false;
    }
    void themeModeIsStoredAndRestored() {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        ScopedCueRecorder cues;
        Fixture f;
        // The stored mode has to be in place before a session is built. The fixture has already
        // made one, so the setting is written first and make() builds another that reads it.
        if (!stored.isEmpty()) f.stores.setPref(Session::_kThemeMode(), stored);
        f.make();
        QCOMPARE(f.session->isDarkMode(), dark);
        QSignalSpy changed(f.session.get(), &Session::changed);
        f.session->toggleThemeMode();
        QCOMPARE(f.session->isDarkMode(), !dark);
        QCOMPARE(changed.count(), 1);
        // Follows the mode after the toggle. In the "DARK" row the session starts light, so the
        // first toggle stores "dark" and the second "light", and the unknown value is gone.
        QCOMPARE(f.stores.pref(Session::_kThemeMode()).toString(), dark ? "light" : "dark");
        f.session->toggleThemeMode();
        QCOMPARE(f.stores.pref(Session::_kThemeMode()).toString(), dark ? "dark" : "light");
        QTRY_COMPARE(cues.steps().count("selectionHaptic"), 2);
        // Locking keeps the theme.
        f.session->lockWaiter();
        QCOMPARE(f.session->isDarkMode(), dark);
    }

    void disposeStopsEverything() {
        Fixture f;
        QVERIFY(f.linked);
        QVERIFY(!f.login(loginAccepted(QStringLiteral("Amina"), QStringLiteral("admin"))));
        // Attached after the login and never cleared, so the zero at the end covers dispose()
        // itself and every call after it.
        QSignalSpy changed(f.session.get(), &Session::changed);
        // A login under way when the session is disposed changes nothing: the
        // master holds its answer until the session has gone.
        f.master.on("POST", waiterAuthPath()).silence();
        auto run = uitest::start(f.session->loginWithPin(QStringLiteral("5678")));
        // Makes sure the request has reached the master. Disposing earlier could stop the login
        // before it was sent, and the late answer would go untested.
        QTRY_COMPARE(f.master.heldCount(), 1);
        f.session->dispose();
        QVERIFY(!f.session->isInactivityTimerRunning());
        QVERIFY(f.master.answerHeld(FakeReply::json(200, loginAccepted(QStringLiteral("Karim")))));
        QTRY_VERIFY(run.done());
        // Here nullopt only means that there is no error to show. The name compared next proves
        // that Karim was not logged in.
        QCOMPARE(run.value(), std::nullopt);
        QCOMPARE(f.session->waiterName(), std::optional<QString>("Amina"));
        emit f.client.onOrderReady(
            KitchenOrder(KitchenOrder::Args{.id = "K1", .status = KitchenStatus::ready}));
        f.session->lockWaiter();
        f.session->toggleThemeMode();
        // A second dispose must be harmless; the fixture's destructor adds a third.
        f.session->dispose();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.session->readyAlertOrder());
    }
};

QTEST_MAIN(TestSessionController)
#include "tst_sessioncontroller.moc"
