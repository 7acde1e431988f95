#include "ZelvoOverlay.h"

ZelvoOverlay::ZelvoOverlay(QWidget *parent)
    : QWidget(parent) {}

ZelvoOverlay::~ZelvoOverlay() {
    // Nobody may be left waiting on a layer that is gone. The waiter resumes
    // on a later turn and reads only the shared result, never this widget.
    _result.settle(std::any());
}

void ZelvoOverlay::_finish(std::any result) {
    if (_result.isSettled()) return;
    _result.settle(std::move(result));
    emit finished();
}
