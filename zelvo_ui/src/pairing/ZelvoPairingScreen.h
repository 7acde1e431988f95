#pragma once

#include "PairingPayload.h"
#include "ZelvoCoalescedCall.h"
#include "models/link/DiscoveredMasterPos.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class FocusableMasterCard;
class PairingButton;
class PairingCompactHeader;
class PairingEmptyDiscoveryCard;
class PairingErrorNotice;
class PairingIdentityRail;
class PairingManualForm;
class PairingPanel;
class PairingPinPanel;
class PairingRevokedBanner;
class PairingTextField;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZelvoSatelliteClient;

// The full-window screen shown while the link to the master is not up. The
// user joins a master from it: a master heard on the network (its card), a
// subnet scan, a typed address and port, a pasted or typed pairing payload,
// the 6-digit code the master asks for, the recovery of a revoked terminal;
// or starts the offline demo. Each action calls one operation of the client;
// outcomes come back as client notifications that refresh the screen.
//
// One object lives as long as the screen is on display: what the user typed,
// the flags and the messages survive every notification (a refresh never
// empties a field). Texts from the network are shown as plain text. The
// pairing code is never logged and is emptied when its panel closes and when
// the screen goes. Hosts typed or pasted are checked with the client's URL
// builder before anything is sent.
//
// Layout: wide (an identity rail beside the stage) from 860 wide, compact
// (a header card over the stage) below. The colours are fixed and dark.
class ZelvoPairingScreen : public QWidget, public Disposable {
    Q_OBJECT
public:
    ZelvoPairingScreen(ZelvoSatelliteClient *client, const QString &title, const QString &subtitle,
                       QWidget *parent = nullptr);
    ~ZelvoPairingScreen() override;

    // Follows another client (the fields are not seeded again).
    void setClient(ZelvoSatelliteClient *client);
    ZelvoSatelliteClient *client() const { return _client; }

    // Read-outs of the state, for the app and tests.
    bool isBusy() const;
    bool showsPinPanel() const;
    bool isWideLayout() const { return _wide; }
    std::optional<QString> localError() const { return _localError; }
    std::optional<QString> scanStatus() const { return _scanStatus; }
    std::optional<QString> targetLabel() const { return _targetLabel; }
    // The stage's side insets and the content width (wide layout).
    int gutter() const { return _gutter; }
    QMargins contentInsets() const;
    QRect contentRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // ---- Actions ----
    QCoro::Task<> _submitManualConnection(bool requirePin = false);
    void _pastePairingPayload();
    QCoro::Task<> _connectToDiscovered(DiscoveredMasterPos master);
    QCoro::Task<> _runSubnetScan();
    QCoro::Task<> _retryCurrentMaster();
    QCoro::Task<> _resetAndSearchAgain();
    void _refreshDiscovery();
    void _cancelPin();
    void _enterDemo();
    // Waits for one connection attempt, marked busy from its start.
    QCoro::Task<> _connect(QString host, int port, std::optional<QString> code);
    QCoro::Task<> _connectPayload(QString text);

    // Writes the payload's host, port and code into the fields; the store
    // name into the panel's target when asked.
    void _fillFromPayload(const PairingPayload &payload, bool withTarget);
    bool _isOnDisplay() const;

    // ---- Client and refresh ----
    void _attach(ZelvoSatelliteClient *client);
    void _onClientChanged();
    void _scheduleRefresh();
    void _refresh();
    void _syncCards(bool busy);
    void _arrange();
    void _buildStage();

    ZelvoSatelliteClient *_client = nullptr;
    QString _title;
    QString _subtitle;

    // State of the screen.
    bool _showPin = false;
    std::optional<QString> _targetLabel;
    std::optional<QString> _localError;
    std::optional<QString> _scanStatus;
    bool _connecting = false;
    bool _pinPanelShown = false;
    ZelvoCoalescedCall _refreshTurn{this, [this] { _refresh(); }};

    // Layout.
    bool _wide = true;
    bool _arranged = false;
    int _gutter = 32;

    // Widgets (owned by Qt's tree).
    QWidget *_wideContent = nullptr;
    QWidget *_compactContent = nullptr;
    PairingPanel *_railPanel = nullptr;
    QScrollArea *_railScroll = nullptr;
    QScrollArea *_stageScroll = nullptr;
    QScrollArea *_compactScroll = nullptr;
    QVBoxLayout *_stageHolderLayout = nullptr;
    QVBoxLayout *_compactLayout = nullptr;
    QVBoxLayout *_railHolderLayout = nullptr;
    QWidget *_compactAccentBar = nullptr;
    PairingIdentityRail *_rail = nullptr;
    PairingCompactHeader *_compactHeader = nullptr;
    QWidget *_stage = nullptr;
    QVBoxLayout *_stageLayout = nullptr;
    QWidget *_revokedWrap = nullptr;
    QWidget *_clientErrorWrap = nullptr;
    QWidget *_localErrorWrap = nullptr;
    QWidget *_pinWrap = nullptr;
    QWidget *_scanWrap = nullptr;
    PairingRevokedBanner *_revokedBanner = nullptr;
    PairingErrorNotice *_clientError = nullptr;
    PairingErrorNotice *_localErrorNotice = nullptr;
    PairingPinPanel *_pinPanel = nullptr;
    QBoxLayout *_discoveryHeader = nullptr;
    PairingButton *_refreshButton = nullptr;
    PairingButton *_scanButton = nullptr;
    QLabel *_scanLabel = nullptr;
    QLabel *_discoveryLabel = nullptr;
    QBoxLayout *_discoveryButtons = nullptr;
    QWidget *_cardsBox = nullptr;
    QVBoxLayout *_cardsLayout = nullptr;
    PairingEmptyDiscoveryCard *_emptyCard = nullptr;
    QHash<QString, FocusableMasterCard *> _cards;
    PairingManualForm *_form = nullptr;
    PairingButton *_demoButton = nullptr;
};
