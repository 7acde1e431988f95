/*
 * Turns cue requests into calls on one replaceable backend. The free functions take the current
 * backend, and playSwallowingErrors awaits the chosen step and ends any exception there, so
 * nothing thrown by a backend reaches a caller. The backend lives in a function-local static
 * shared by the whole process. Two-step cues run in order, the second starting once the first has
 * finished or failed.
 */
#include "ZelvoSoundCue.h"

#include "UiLog.h"

#include <QApplication>

#include <exception>
#include <utility>

namespace {

// Returned by reference so that setBackend can replace the stored pointer. The platform backend is
// created on the first call.
std::shared_ptr<ZelvoCueBackend> &currentBackend() {
    static std::shared_ptr<ZelvoCueBackend> backend = std::make_shared<ZelvoPlatformCueBackend>();
    return backend;
}

enum class Step { click, alert, selectionHaptic, heavyHaptic };

// Runs one backend step; whatever it throws, at once or after a wait, ends here.
QCoro::Task<> playSwallowingErrors(std::shared_ptr<ZelvoCueBackend> backend, Step step) {
    if (!backend) co_return;
    try {
        switch (step) {
        case Step::click:
            co_await backend->playClick();
            break;
        case Step::alert:
            co_await backend->playAlert();
            break;
        case Step::selectionHaptic:
            co_await backend->selectionClickHaptic();
            break;
        case Step::heavyHaptic:
            co_await backend->heavyImpactHaptic();
            break;
        }
    } catch (const std::exception &error) {
        qCDebug(lcZelvoUi) << "cue failed:" << error.what();
    } catch (...) {
        qCDebug(lcZelvoUi) << "cue failed";
    }
}

} // namespace

QCoro::Task<> ZelvoSilentCueBackend::playClick() { co_return; }
QCoro::Task<> ZelvoSilentCueBackend::playAlert() { co_return; }
QCoro::Task<> ZelvoSilentCueBackend::selectionClickHaptic() { co_return; }
QCoro::Task<> ZelvoSilentCueBackend::heavyImpactHaptic() { co_return; }

QCoro::Task<> ZelvoPlatformCueBackend::playAlert() {
#ifdef Q_OS_MACOS
    // QApplication::beep needs a widgets application; under a plain core application, or with none
    // at all, the cast gives null and the cue stays silent.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) QApplication::beep();
#endif
    co_return;
}

namespace ZelvoSoundCue {

QCoro::Task<> click() { co_await playSwallowingErrors(backend(), Step::click); }

QCoro::Task<> alert() { co_await playSwallowingErrors(backend(), Step::alert); }

QCoro::Task<> tapWithHaptic() {
    // One backend for both steps, even when a test swaps it in between.
    auto chosen = backend();
    co_await playSwallowingErrors(chosen, Step::click);
    // Runs even when the click failed, because its error has already ended inside the first call.
    co_await playSwallowingErrors(chosen, Step::selectionHaptic);
}

QCoro::Task<> urgentAlert() {
    auto chosen = backend();
    co_await playSwallowingErrors(chosen, Step::alert);
    co_await playSwallowingErrors(chosen, Step::heavyHaptic);
}

void setBackend(std::shared_ptr<ZelvoCueBackend> backend) {
    currentBackend() = backend ? std::move(backend) : std::make_shared<ZelvoPlatformCueBackend>();
}

std::shared_ptr<ZelvoCueBackend> backend() { return currentBackend(); }

} // namespace ZelvoSoundCue
