// The reconnect loop: its growing delays, when it schedules nothing, cancelling, the address and port of a
// retry, and the failover from the second retry on. Steps are a few milliseconds long; the delays are read
// from the scheduler, never measured.
#include "LinkRecoveryTestKit.h"
#include "link/ReconnectScheduler.h"
#include "link/StandbyFailover.h"

#include <QHostAddress>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using testkit::FakeLink;
using State = SatelliteConnectionState;

Q_DECLARE_METATYPE(SatelliteConnectionState)

namespace {

constexpr auto step = 5ms;

FakeLink::ScriptedConnect failed(State state = State::disconnected) {
    return {false, state, QStringLiteral("NETWORK_ERROR")};
}

QCoro::Task<bool> giveFalse() { co_return false; }

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeLink> link;
    std::unique_ptr<ReconnectScheduler> scheduler;
    // Failover runs the scheduler asked for, with the attempt count at each.
    QList<int> failoverAttempts;
    std::function<QCoro::Task<bool>()> failoverAnswer;

    void makeScheduler(ReconnectScheduler::Failover failover = {}) {
        LinkRecoveryTimings timings;
        timings.reconnectStep = step;
        if (!failover) {
            failover = [this] {
                failoverAttempts << scheduler->attempts();
                return failoverAnswer ? failoverAnswer() : giveFalse();
            };
        }
        scheduler = std::make_unique<ReconnectScheduler>(link->dependencies(timings), std::move(failover));
        link->onConnected = [this] { scheduler->resetAttempts(); };
    }

private slots:
    void init() {
        link = std::make_unique<FakeLink>();
        link->masterIp = QStringLiteral("127.0.0.1");
        link->masterPort = 1;
        failoverAttempts.clear();
        failoverAnswer = {};
        makeScheduler();
    }

    void cleanup() {
        scheduler.reset();
        link.reset();
        testkit::drainEvents();
    }

    // ---- Delays ----

    void delaysGrowToThreeStepsThenStayAndRestartAfterSuccess() {
        QList<std::chrono::milliseconds> delays;
        link->onConnect = [&] { delays << scheduler->lastDelay(); };
        link->script = {failed(),
                        failed(),
                        failed(),
                        failed(),
                        {true, State::connected, {}},
                        {true, State::connected, {}}};

        scheduler->scheduleReconnect();
        QTRY_COMPARE(link->connects.size(), 5);
        QCOMPARE(delays, (QList<std::chrono::milliseconds>{step, 2 * step, 3 * step, 3 * step, 3 * step}));
        QVERIFY(!scheduler->isWaiting());
        QCOMPARE(scheduler->attempts(), 0);

        // A new loss starts again at one step.
        link->state = State::disconnected;
        scheduler->scheduleReconnect();
        QCOMPARE(scheduler->attempts(), 1);
        QCOMPARE(scheduler->lastDelay(), step);
        QTRY_COMPARE(link->connects.size(), 6);
    }

    void schedulingAgainReplacesThePendingRetry() {
        link->script = {{true, State::connected, {}}};
        link->onConnect = [&] { QCOMPARE(scheduler->attempts(), 3); };
        scheduler->scheduleReconnect();
        scheduler->scheduleReconnect();
        scheduler->scheduleReconnect();
        QCOMPARE(scheduler->lastDelay(), 3 * step);
        QTRY_COMPARE(link->connects.size(), 1);
        // The one timer fired once; a connect that succeeded arms nothing.
        QVERIFY(!scheduler->isWaiting());
        QCOMPARE(link->connects.size(), 1);
    }

    // ---- Nothing scheduled ----

    void schedulesNothing_data() {
        QTest::addColumn<QString>("why");
        QTest::newRow("disposed") << "disposed";
        QTest::newRow("reconnect stopped") << "stop";
        QTest::newRow("revoked") << "revoked";
        QTest::newRow("pairing required") << "pairing";
        QTest::newRow("no master address") << "no ip";
        QTest::newRow("blank master address") << "blank ip";
    }

    void schedulesNothing() {
        QFETCH(QString, why);
        if (why == "disposed") link->disposed = true;
        if (why == "stop") link->stopReconnect = true;
        if (why == "revoked") link->state = State::revoked;
        if (why == "pairing") link->state = State::pairingRequired;
        if (why == "no ip") link->masterIp.reset();
        if (why == "blank ip") link->masterIp = QStringLiteral("  ");

        scheduler->scheduleReconnect();
        QVERIFY(!scheduler->isWaiting());
        QCOMPARE(scheduler->attempts(), 0);
    }

    // ---- A retry that ends elsewhere ----

    void retryEndStateDecidesTheNext_data() {
        QTest::addColumn<SatelliteConnectionState>("endState");
        QTest::addColumn<bool>("scheduledAgain");
        QTest::newRow("disconnected") << State::disconnected << true;
        QTest::newRow("pairing required") << State::pairingRequired << false;
        QTest::newRow("revoked") << State::revoked << false;
        QTest::newRow("authenticating elsewhere") << State::authenticating << false;
    }

    void retryEndStateDecidesTheNext() {
        QFETCH(SatelliteConnectionState, endState);
        QFETCH(bool, scheduledAgain);
        link->script = {failed(endState), {true, State::connected, {}}};
        int attemptsAtSecond = 0;
        link->onConnect = [&] { attemptsAtSecond = scheduler->attempts(); };

        scheduler->scheduleReconnect();
        if (scheduledAgain) {
            QTRY_COMPARE(link->connects.size(), 2);
            QCOMPARE(attemptsAtSecond, 2);
        } else {
            // The scripted connect ends at once: the retry has decided.
            QTRY_COMPARE(link->connects.size(), 1);
            QVERIFY(!scheduler->isWaiting());
            QCOMPARE(link->connects.size(), 1);
        }
    }

    void retryNeverRuns_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("cancelled (disconnect)") << "cancel";
        QTest::newRow("reconnect stopped") << "stop";
        QTest::newRow("disposed") << "disposed";
        QTest::newRow("connected elsewhere") << "connected";
    }

    void retryNeverRuns() {
        QFETCH(QString, what);
        scheduler->scheduleReconnect();
        QVERIFY(scheduler->isWaiting());
        if (what == "cancel") {
            link->stopReconnect = true;
            link->masterIp.reset();
            scheduler->cancel();
            QVERIFY(!scheduler->isWaiting());
        }
        if (what == "stop") link->stopReconnect = true;
        if (what == "disposed") link->disposed = true;
        if (what == "connected") link->state = State::connected;

        // A timer still armed fires and its retry finds it has nothing to do.
        QTRY_VERIFY(!scheduler->isWaiting());
        zelvotest::runQueuedCalls();
        QVERIFY(link->connects.isEmpty());
    }

    void retryUsesTheAddressOfSchedulingAndThePortOfFiring() {
        link->script = {{true, State::connected, {}}};
        scheduler->scheduleReconnect();
        link->masterIp = QStringLiteral("127.0.0.9");
        link->masterPort = 2;
        QTRY_COMPARE(link->connects.size(), 1);
        QCOMPARE(link->connects.first(), (QPair<QString, int>{"127.0.0.1", 2}));
    }

    // ---- Failover ----

    void failoverFromTheSecondRetryOn() {
        link->candidates = {QStringLiteral("http://127.0.0.2:8089")};
        link->script = {failed(), failed(), failed(), {true, State::connected, {}}};

        scheduler->scheduleReconnect();
        QTRY_COMPARE(link->connects.size(), 4);
        QCOMPARE(failoverAttempts, (QList<int>{2, 3}));
    }

    void noFailoverWithoutCandidates() {
        link->script = {failed(), failed(), failed(), {true, State::connected, {}}};
        scheduler->scheduleReconnect();
        QTRY_COMPARE(link->connects.size(), 4);
        QVERIFY(failoverAttempts.isEmpty());
    }

    void failoverOutcomeDecidesTheNext_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("scheduledAgain");
        QTest::newRow("switched") << "true" << false;
        QTest::newRow("no standby reachable") << "false" << true;
        QTest::newRow("failover threw") << "throw" << true;
    }

    void failoverOutcomeDecidesTheNext() {
        QFETCH(QString, outcome);
        QFETCH(bool, scheduledAgain);
        testkit::DebugCapture debug;
        link->candidates = {QStringLiteral("http://127.0.0.2:8089")};
        link->script = {failed(), failed(), {true, State::connected, {}}};
        int attemptsAtThird = 0;
        link->onConnect = [&] { attemptsAtThird = scheduler->attempts(); };
        failoverAnswer = [outcome]() -> QCoro::Task<bool> {
            if (outcome == "throw") throw std::runtime_error("standby went away");
            co_return outcome == "true";
        };

        scheduler->scheduleReconnect();
        QTRY_COMPARE(failoverAttempts.size(), 1);
        if (scheduledAgain) {
            QTRY_COMPARE(link->connects.size(), 3);
            QCOMPARE(attemptsAtThird, 3);
        } else {
            // The failover answered at once: the retry has ended.
            QVERIFY(!scheduler->isWaiting());
            QCOMPARE(link->connects.size(), 2);
        }
        QCOMPARE(debug.containsText("Standby failover failed: standby went away"), outcome == "throw");
    }

    // A retry overtaken by a connect started elsewhere (the user choosing a master while it waited) ends
    // there: no failover takes the link from that connect, and nothing is scheduled behind it.
    void aRetryOvertakenByAnotherConnectEndsWithoutFailover() {
        FakeMaster master;
        QVERIFY(master.isListening());
        master.on("POST", "/api/mesh/auth").silence();
        link->masterPort = master.port();
        link->candidates = {QStringLiteral("http://127.0.0.2:8089")};
        link->script = {failed()};
        testkit::DebugCapture debug;

        scheduler->scheduleReconnect();
        QTRY_COMPARE(master.heldCount(), 1);
        QCOMPARE(scheduler->attempts(), 2);
        // The user's connect takes the link while the second retry waits for its answer.
        ++link->epoch;
        link->state = State::authenticating;
        QVERIFY(master.answerHeld(FakeReply::json(500, QJsonObject{})));
        QTRY_VERIFY(debug.containsText(QStringLiteral("Reconnect attempt overtaken by another connect")) ||
                    !failoverAttempts.isEmpty());
        QVERIFY(failoverAttempts.isEmpty());
        QVERIFY(!scheduler->isWaiting());
        QCOMPARE(link->state, State::authenticating);
    }

    // A retry that reaches the failover while a run is under way gets false from it at once and schedules
    // again; the first run goes on alone.
    void secondRetryDuringAFailoverRunSchedulesAgain() {
        FakeMaster standby;
        QVERIFY(standby.listenOn(QHostAddress("127.0.0.2"), 0));
        standby.on("GET", "/api/snapshot").silence();
        link->candidates = {QStringLiteral("http://127.0.0.2:%1").arg(standby.port())};
        auto failover = std::make_unique<StandbyFailover>(link->dependencies());
        makeScheduler([&failover] { return failover->tryFailoverToStandby(); });
        link->script = {failed(), failed(), failed(), failed()};

        scheduler->scheduleReconnect();
        QTRY_VERIFY(failover->isFailoverInProgress());
        QTRY_COMPARE(standby.heldCount(), 1);
        QCOMPARE(link->connects.size(), 2);
        QVERIFY(!scheduler->isWaiting());

        // Another loss is reported meanwhile (an event stream closing). Its retry fails, finds the run under
        // way, and schedules the next one at once; that one ends the test's loop.
        int attemptsAtFourth = 0;
        link->onConnect = [&] {
            if (link->connects.size() < 4) return;
            attemptsAtFourth = scheduler->attempts();
            link->stopReconnect = true;
        };
        scheduler->scheduleReconnect();
        QTRY_COMPARE(link->connects.size(), 4);
        QCOMPARE(attemptsAtFourth, 4);
        QCOMPARE(standby.requestCount(), 1);
        QVERIFY(failover->isFailoverInProgress());

        QVERIFY(standby.answerHeld(FakeReply::json(500, QJsonObject{})));
        QTRY_VERIFY(!failover->isFailoverInProgress());
        scheduler.reset();
    }
};

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"
