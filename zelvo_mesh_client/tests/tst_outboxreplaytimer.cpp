// The outbox replay's own timer: it replays while writes are queued and the link is up, waits twice as long
// after each replay that leaves writes behind (up to its limit), and starts again from the first delay once
// the outbox is empty or the link went down. Delays are a few milliseconds; they are read, never measured.
#include "requests/OutboxReplayTimer.h"

#include "DebugCapture.h"
#include "OneShotResult.h"
#include "TestLoop.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Each replay waits until the test lets it end, so that the test sees every step.
struct FakeOutbox {
    bool linkUp = true;
    int queued = 1;
    // Writes each replay takes; 0: the master still answers with server errors.
    int takenPerReplay = 0;
    int replays = 0;
    std::optional<OneShotResult<bool>> answer;

    QCoro::Task<int> replay() {
        ++replays;
        answer.emplace();
        OneShotResult<bool> waited = *answer;
        co_await waited;
        const int taken = std::min(queued, takenPerReplay);
        queued -= taken;
        co_return taken;
    }
    void answerReplay() {
        if (answer) answer->settle(true);
    }
};

} // namespace

class TestOutboxReplayTimer : public QObject {
    Q_OBJECT

    FakeOutbox outbox;
    std::unique_ptr<OutboxReplayTimer> timer;

private slots:
    void init() {
        outbox = FakeOutbox{};
        timer = std::make_unique<OutboxReplayTimer>(OutboxReplayTimer::Dependencies{
            .linkUp = [this] { return outbox.linkUp; },
            .hasQueuedWrites = [this] { return outbox.queued > 0; },
            .replay = [this] { return outbox.replay(); },
            .firstDelay = 5ms,
            .longestDelay = 30ms,
        });
    }
    void cleanup() {
        // No replay starts any more; the one still waiting ends.
        timer->dispose();
        outbox.answerReplay();
        zelvotest::drainEvents();
        timer.reset();
    }

    void delaysDoubleUpToTheLimitWhileWritesStay() {
        QList<std::chrono::milliseconds> delays{timer->nextDelay()};
        timer->arm();
        for (int replays = 1; replays <= 4; ++replays) {
            QTRY_COMPARE(outbox.replays, replays);
            QVERIFY(!timer->isArmed());
            outbox.answerReplay();
            QTRY_VERIFY(timer->isArmed());
            delays << timer->nextDelay();
        }
        QCOMPARE(delays, (QList<std::chrono::milliseconds>{5ms, 10ms, 20ms, 30ms, 30ms}));
    }

    // The replay that empties the outbox ends the loop; the next queued write starts at the first delay.
    void anEmptyOutboxStartsAgainFromTheFirstDelay() {
        timer->arm();
        QTRY_COMPARE(outbox.replays, 1);
        outbox.answerReplay();
        QTRY_COMPARE(timer->nextDelay(), 10ms);
        outbox.takenPerReplay = 1;
        QTRY_COMPARE(outbox.replays, 2);
        outbox.answerReplay();
        QTRY_COMPARE(timer->nextDelay(), 5ms);
        QVERIFY(!timer->isArmed());
        outbox.queued = 1;
        timer->arm();
        QCOMPARE(timer->nextDelay(), 5ms);
        QVERIFY(timer->isArmed());
    }

    // Nothing is replayed while the link is down (the next connect replays the outbox) or with nothing
    // queued.
    void nothingToDoArmsNothing_data() {
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<int>("queued");
        QTest::newRow("link down") << false << 1;
        QTest::newRow("outbox empty") << true << 0;
    }
    void nothingToDoArmsNothing() {
        QFETCH(bool, linkUp);
        QFETCH(int, queued);
        outbox.linkUp = linkUp;
        outbox.queued = queued;
        timer->arm();
        QVERIFY(!timer->isArmed());
        QCOMPARE(outbox.replays, 0);
    }

    // The link went down while the timer waited: it replays nothing and starts again from the first delay.
    void aLinkDownWhenItFiresReplaysNothing() {
        timer->arm();
        QTRY_COMPARE(outbox.replays, 1);
        outbox.answerReplay();
        QTRY_VERIFY(timer->isArmed());
        QCOMPARE(timer->nextDelay(), 10ms);
        outbox.linkUp = false;
        QTRY_VERIFY(!timer->isArmed());
        QCOMPARE(outbox.replays, 1);
        QTRY_COMPARE(timer->nextDelay(), 5ms);
    }
};

QTEST_GUILESS_MAIN(TestOutboxReplayTimer)
#include "tst_outboxreplaytimer.moc"
