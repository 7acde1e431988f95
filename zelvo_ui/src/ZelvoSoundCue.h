#pragma once

#include <QCoro/QCoroTask>

#include <memory>

// What plays the cues: the platform's click and alert sounds and its
// selection-click and heavy-impact haptics. Any operation may throw or fail
// later; ZelvoSoundCue swallows every error.
class ZelvoCueBackend {
public:
    virtual ~ZelvoCueBackend() = default;
    virtual QCoro::Task<> playClick() = 0;
    virtual QCoro::Task<> playAlert() = 0;
    virtual QCoro::Task<> selectionClickHaptic() = 0;
    virtual QCoro::Task<> heavyImpactHaptic() = 0;
};

// Plays nothing: for platforms without sounds or haptics.
class ZelvoSilentCueBackend : public ZelvoCueBackend {
public:
    QCoro::Task<> playClick() override;
    QCoro::Task<> playAlert() override;
    QCoro::Task<> selectionClickHaptic() override;
    QCoro::Task<> heavyImpactHaptic() override;
};

// The platform's cues, as far as Qt reaches them without another dependency:
// on macOS the alert is the system alert sound (QApplication::beep, NSBeep);
// the click sound and both haptics need AudioToolbox or AppKit and stay
// silent. Everywhere else every cue is silent.
class ZelvoPlatformCueBackend : public ZelvoSilentCueBackend {
public:
    QCoro::Task<> playAlert() override;
};

// The four feedback cues of the suite. Callers start them and drop the task;
// a cue never reports a failure.
namespace ZelvoSoundCue {

QCoro::Task<> click();
QCoro::Task<> alert();
// click, awaited, then the selection-click haptic.
QCoro::Task<> tapWithHaptic();
// alert, awaited, then the heavy-impact haptic.
QCoro::Task<> urgentAlert();

// The backend every cue plays on; none restores the platform's.
void setBackend(std::shared_ptr<ZelvoCueBackend> backend);
std::shared_ptr<ZelvoCueBackend> backend();

} // namespace ZelvoSoundCue
