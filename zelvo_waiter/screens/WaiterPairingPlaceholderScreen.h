#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class ZelvoBusyButton;
class ZelvoButton;
class ZelvoSatelliteClient;

// The screen shown while the link to the master is not up, until the full
// pairing screen is built: a field for a pairing payload or an address
// (`zelvo_pairing_payload_field`), "Connecter à la caisse"
// (`zelvo_pairing_connect_btn`), the demo button (`zelvo_demo_mode_btn`) and a status line
// (`zelvo_pairing_status`).
// Its colours are fixed and dark, as the pairing screen's are.
class WaiterPairingPlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterPairingPlaceholderScreen(ZelvoSatelliteClient *client, QWidget *parent = nullptr);
    ~WaiterPairingPlaceholderScreen() override;

    // The French line for the client's link state and last error.
    static QString statusText(const ZelvoSatelliteClient &client);

private:
    QCoro::Task<> _submitManualConnection();
    void _refresh();

    ZelvoSatelliteClient *_client;
    QLineEdit *_field = nullptr;
    ZelvoBusyButton *_connect = nullptr;
    ZelvoButton *_demo = nullptr;
    QLabel *_status = nullptr;
    bool _busy = false;
};
