#pragma once

#include <QObject>
#include <QPointer>

class WaiterSessionController;

// The app-wide listener of user activity for the inactivity lock: installed
// on the application, it sees every event of every window (sheets and dialogs
// included) without taking any, and reports pointer-down and wheel events to
// the session. Moves, hovers, releases and keys do not count.
class WaiterActivityFilter : public QObject {
    Q_OBJECT
public:
    explicit WaiterActivityFilter(WaiterSessionController *session, QObject *parent = nullptr);

    // Whether an event of this type is user activity.
    static bool isActivity(int eventType);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<WaiterSessionController> _session;
};
