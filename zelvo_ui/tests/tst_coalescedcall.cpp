// The one call per turn of the event loop behind every screen's refresh: a
// burst of requests gives one call, never inside the request, and a call
// still queued when its owner goes never runs.
#include "ZelvoCoalescedCall.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace {

// An owner as the screens hold it: the call is a member.
struct Owner : QObject {
    int calls = 0;
    std::function<void()> during;
    ZelvoCoalescedCall turn{this, [this] { run(); }};

    void run() {
        ++calls;
        if (during) during();
    }
};

void runPostedEvents() { QCoreApplication::sendPostedEvents(); }

} // namespace

class TestCoalescedCall : public QObject {
    Q_OBJECT
private slots:
    void aBurstGivesOneCallOnTheNextTurn() {
        Owner owner;
        for (int i = 0; i < 5; ++i) owner.turn.schedule();
        QCOMPARE(owner.calls, 0);
        QVERIFY(owner.turn.isPending());
        runPostedEvents();
        QCOMPARE(owner.calls, 1);
        QVERIFY(!owner.turn.isPending());
        runPostedEvents();
        QCOMPARE(owner.calls, 1);
    }

    // Asked for again while it runs (a refresh that changes what it reads):
    // once more, on the turn after.
    void askedForWhileItRunsRunsOnceMore() {
        Owner owner;
        owner.during = [&] {
            if (owner.calls == 1) {
                owner.turn.schedule();
                owner.turn.schedule();
            }
        };
        owner.turn.schedule();
        runPostedEvents();
        QCOMPARE(owner.calls, 1);
        QVERIFY(owner.turn.isPending());
        runPostedEvents();
        QCOMPARE(owner.calls, 2);
        runPostedEvents();
        QCOMPARE(owner.calls, 2);
    }

    void aPendingCallDiesWithItsOwner() {
        int calls = 0;
        auto owner = std::make_unique<Owner>();
        owner->during = [&] { ++calls; };
        owner->turn.schedule();
        owner.reset();
        runPostedEvents();
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestCoalescedCall)
#include "tst_coalescedcall.moc"
