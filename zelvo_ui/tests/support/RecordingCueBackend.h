#pragma once

#include "ZelvoSoundCue.h"

#include <QStringList>

#include <memory>

// A cue backend for tests: records each step ("click", "alert",
// "selectionHaptic", "heavyHaptic") and can be told to fail.
class RecordingCueBackend : public ZelvoCueBackend {
public:
    enum class Failure { none, throwAtOnce, throwAfterWait };

    QCoro::Task<> playClick() override;
    QCoro::Task<> playAlert() override;
    QCoro::Task<> selectionClickHaptic() override;
    QCoro::Task<> heavyImpactHaptic() override;

    QStringList steps;
    Failure failure = Failure::none;

private:
    QCoro::Task<> _record(QString step);
};

// Installs a recording backend for the life of the scope, then restores the platform's.
class ScopedCueRecorder {
public:
    ScopedCueRecorder();
    ~ScopedCueRecorder();
    ScopedCueRecorder(const ScopedCueRecorder &) = delete;
    ScopedCueRecorder &operator=(const ScopedCueRecorder &) = delete;

    RecordingCueBackend &backend() { return *_backend; }
    const QStringList &steps() const { return _backend->steps; }
    void clear() { _backend->steps.clear(); }

private:
    std::shared_ptr<RecordingCueBackend> _backend;
};
