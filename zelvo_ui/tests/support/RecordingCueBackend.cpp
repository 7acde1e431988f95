/*
 * Sends every cue through one coroutine that notes the step, then succeeds or fails as the test
 * chose. The scoped recorder installs such a backend in ZelvoSoundCue and removes it at the end.
 */
#include "RecordingCueBackend.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <stdexcept>

QCoro::Task<> RecordingCueBackend::playClick() { return _record(QStringLiteral("click")); }
QCoro::Task<> RecordingCueBackend::playAlert() { return _record(QStringLiteral("alert")); }
QCoro::Task<> RecordingCueBackend::selectionClickHaptic() {
    return _record(QStringLiteral("selectionHaptic"));
}
QCoro::Task<> RecordingCueBackend::heavyImpactHaptic() { return _record(QStringLiteral("heavyHaptic")); }

QCoro::Task<> RecordingCueBackend::_record(QString step) {
    // Noted before any failure, so a failing cue is still recorded.
    steps << step;
    if (failure == Failure::throwAtOnce) throw std::runtime_error("no sound device");
    if (failure == Failure::throwAfterWait) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        // Suspends for real, so the exception comes after the caller has its task.
        co_await timer;
        throw std::runtime_error("sound device went away");
    }
}

ScopedCueRecorder::ScopedCueRecorder()
    : _backend(std::make_shared<RecordingCueBackend>()) {
    ZelvoSoundCue::setBackend(_backend);
}

ScopedCueRecorder::~ScopedCueRecorder() { ZelvoSoundCue::setBackend(nullptr); }
