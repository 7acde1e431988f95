/*
 * Turns press and wheel events into recordUserActivity calls on the session, then hands the event
 * to the base filter, which does not consume it.
 */
#include "WaiterActivityFilter.h"

#include "WaiterSessionController.h"

#include <QEvent>

WaiterActivityFilter::WaiterActivityFilter(WaiterSessionController *session, QObject *parent)
    : QObject(parent)
    , _session(session) {}

bool WaiterActivityFilter::isActivity(int eventType) {
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool WaiterActivityFilter::eventFilter(QObject *watched, QEvent *event) {
    // The QPointer turns null once the session is destroyed, so later events are ignored.
    if (_session && isActivity(event->type())) _session->recordUserActivity();
    return QObject::eventFilter(watched, event);
}
