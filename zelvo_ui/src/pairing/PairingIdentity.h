#pragma once

#include "PairingPanel.h"
#include "SatelliteConnectionState.h"

#include <QWidget>

class DiscoveryPulseDot;
class QLabel;

// The live status row: the pulse dot and the label of the link state
// (keys `zelvo_status_dot`, `zelvo_status_label`).
class PairingStatusRow : public QWidget {
    Q_OBJECT
public:
    explicit PairingStatusRow(QWidget *parent = nullptr);
    void setState(SatelliteConnectionState state, const QString &storeName);

private:
    DiscoveryPulseDot *_dot = nullptr;
    QLabel *_label = nullptr;
};

// What the rail and the compact header show of this terminal.
struct PairingIdentityView {
    QString title;
    QString subtitle;
    QString deviceName;
    QString deviceId;
    SatelliteConnectionState state = SatelliteConnectionState::disconnected;
    QString storeName;
};

// The wide layout's identity rail content (key `zelvo_identity_rail`): suite
// label, app tile, title, subtitle, status row and the terminal's rows.
class PairingIdentityRail : public QWidget {
    Q_OBJECT
public:
    explicit PairingIdentityRail(QWidget *parent = nullptr);
    void setView(const PairingIdentityView &view);

private:
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    PairingStatusRow *_status = nullptr;
    QLabel *_deviceName = nullptr;
    QLabel *_deviceId = nullptr;
};

// The compact layout's header card (key `zelvo_compact_header`): app tile,
// title over the device name, then the status row.
class PairingCompactHeader : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingCompactHeader(QWidget *parent = nullptr);
    void setView(const PairingIdentityView &view);

private:
    QLabel *_title = nullptr;
    QLabel *_deviceName = nullptr;
    PairingStatusRow *_status = nullptr;
};
