#include "ZelvoCoalescedCall.h"

#include <QMetaObject>

ZelvoCoalescedCall::ZelvoCoalescedCall(QObject *context, std::function<void()> call)
    : _context(context)
    , _call(std::move(call)) {}

void ZelvoCoalescedCall::schedule() {
    if (_pending) return;
    _pending = true;
    // Queued on the context: Qt drops the call with it. This object is a
    // member of the context and goes in the same destructor, before any
    // further turn of the loop could run the call.
    QMetaObject::invokeMethod(
        _context,
        [this] {
            _pending = false;
            _call();
        },
        Qt::QueuedConnection);
}
