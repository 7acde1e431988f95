// The cue layer: order of the steps, and failures that never reach the caller.
#include "RecordingCueBackend.h"
#include "UiTestKit.h"
#include "ZelvoSoundCue.h"

#include <QTest>

using Failure = RecordingCueBackend::Failure;

// Plays the four sound cues against a recording backend and compares the steps it saw, in order,
// with the expected ones. A cue travels through the tables as a number, which play() turns into
// the matching coroutine; uitest::start runs it and the test waits for done(). The backend can be
// told to fail at once or after a wait, and the steps must be the same either way. Two more cases
// cover having no backend at all and a task that nobody awaits.
class TestSoundCue : public QObject {
    Q_OBJECT
private slots:
    void cuesPlayTheirSteps_data() {
        QTest::addColumn<int>("cue");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("click") << 0 << QStringList{"click"};
        QTest::newRow("alert") << 1 << QStringList{"alert"};
        QTest::newRow("tapWithHaptic") << 2 << QStringList{"click", "selectionHaptic"};
        QTest::newRow("urgentAlert") << 3 << QStringList{"alert", "heavyHaptic"};
    }
    void cuesPlayTheirSteps() {
        QFETCH(int, cue);
        QFETCH(QStringList, steps);
        // Each failure mode gets a new recorder, so the steps of one pass are not counted in the
        // next.
        for (Failure failure : {Failure::none, Failure::throwAtOnce, Failure::throwAfterWait}) {
            ScopedCueRecorder recorder;
            recorder.backend().failure = failure;
            auto run = uitest::start(play(cue));
            QTRY_VERIFY(run.done());
            // A failing sound still lets the haptic follow, and nothing is thrown.
            QCOMPARE(recorder.steps(), steps);
        }
    }

    void silentPlatformCompletes() {
        // With no backend there is nothing to record; what counts is that an awaiting caller is
        // still resumed.
        ZelvoSoundCue::setBackend(nullptr);
        for (int cue = 0; cue < 4; ++cue) {
            auto run = uitest::start(play(cue));
            QTRY_VERIFY(run.done());
        }
    }

    void droppedTaskRunsToItsEnd() {
        ScopedCueRecorder recorder;
        recorder.backend().failure = Failure::throwAfterWait;
        ZelvoSoundCue::urgentAlert(); // started and dropped, as screens do
        QTRY_COMPARE(recorder.steps(), (QStringList{"alert", "heavyHaptic"}));
        // Lets leftover events run while the recorder still exists.
        uitest::drainEvents();
    }

private:
    static QCoro::Task<bool> play(int cue) {
        switch (cue) {
        case 0:
            co_await ZelvoSoundCue::click();
            break;
        case 1:
            co_await ZelvoSoundCue::alert();
            break;
        case 2:
            co_await ZelvoSoundCue::tapWithHaptic();
            break;
        // Stands for 3. A fifth cue needs its own case, or it would play urgentAlert unnoticed.
        default:
            co_await ZelvoSoundCue::urgentAlert();
            break;
        }
        co_return true;
    }
};

QTEST_MAIN(TestSoundCue)
#include "tst_soundcue.moc"
