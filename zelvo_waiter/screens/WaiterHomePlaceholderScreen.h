#pragma once

#include <QWidget>

class QLabel;
class WaiterSessionController;
class ZelvoSatelliteClient;

// The screen of a logged-in waiter until the home screen is built: who is
// logged in, the theme toggle and "Changer serveur" (key
// `waiter_switch_waiter_btn`), which locks the session.
class WaiterHomePlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    WaiterHomePlaceholderScreen(ZelvoSatelliteClient *client, WaiterSessionController *session,
                                QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void _refresh();
    void _restyle();

    ZelvoSatelliteClient *_client;
    WaiterSessionController *_session;
    QLabel *_initials = nullptr;
    QLabel *_name = nullptr;
    QLabel *_details = nullptr;
    QLabel *_note = nullptr;
};
