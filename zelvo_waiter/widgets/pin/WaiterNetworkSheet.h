#pragma once

#include "ZelvoOverlay.h"

class ZelvoSatelliteClient;

// What the PIN screen's network sheet asks for; dismissing it asks nothing.
enum class WaiterNetworkAction { refreshSnapshot, changeMaster };

// The link to the master: its store and address, this terminal's name, and
// the two actions "Actualiser le plan de salle & la carte" (key
// `waiter_network_refresh_btn`) and "Changer de caisse principale" (key
// `waiter_network_change_master_btn`). Ends with the action chosen; the screen
// that opened it runs the action once the sheet has closed.
class WaiterNetworkSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    explicit WaiterNetworkSheet(const ZelvoSatelliteClient *client, QWidget *parent = nullptr);

    // "<store> · <ip>:<port>", or "<store> · Réseau local connecté" without an address.
    static QString linkLine(const ZelvoSatelliteClient &client);

protected:
    bool event(QEvent *event) override;

private:
    void _restyle();
};
