#pragma once

#include "PairingPanel.h"

class PairingButton;
class PairingTextField;
class QLabel;
class QHBoxLayout;
class QBoxLayout;

// An error notice: a red-tinted box with a crossed-out network icon and one
// text in the main colour, shown as plain text.
class PairingErrorNotice : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingErrorNotice(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *_label = nullptr;
};

// The banner of a revoked terminal (key `zelvo_revoked_banner`): the title,
// the client's message and the two always-enabled recovery buttons
// `zelvo_revoked_retry_btn` ("Réessayer") and
// `zelvo_revoked_change_master_btn` ("Changer de caisse").
class PairingRevokedBanner : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingRevokedBanner(QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;
    // Below 420 the buttons stand one above the other.
    void setNarrow(bool narrow);

    PairingButton *retryButton() const { return _retry; }
    PairingButton *changeButton() const { return _change; }

private:
    QLabel *_message = nullptr;
    PairingButton *_retry = nullptr;
    PairingButton *_change = nullptr;
    QBoxLayout *_buttons = nullptr;
};

// The card shown while no master is known (key `zelvo_empty_discovery_card`).
class PairingEmptyDiscoveryCard : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingEmptyDiscoveryCard(QWidget *parent = nullptr);
};

// The pairing code panel (key `zelvo_pairing_pin_panel`): the title naming
// the target, the description, the code field `zelvo_pairing_pin_field` and
// the buttons `zelvo_pairing_pin_submit_btn` and `zelvo_pairing_pin_cancel_btn`.
class PairingPinPanel : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingPinPanel(QWidget *parent = nullptr);

    void setTarget(const QString &target);
    void setDescription(const QString &description);
    void setBusy(bool busy);
    void setNarrow(bool narrow);

    PairingTextField *codeField() const { return _code; }
    PairingButton *submitButton() const { return _submit; }
    PairingButton *cancelButton() const { return _cancel; }
    QString titleText() const;
    QString descriptionText() const;

private:
    QLabel *_title = nullptr;
    QLabel *_description = nullptr;
    PairingTextField *_code = nullptr;
    PairingButton *_submit = nullptr;
    PairingButton *_cancel = nullptr;
    QBoxLayout *_column = nullptr;
    QBoxLayout *_buttons = nullptr;
};

// The manual connection form: the payload field with the paste button, the
// IP and port fields, and the connect button `zelvo_pairing_connect_btn`.
class PairingManualForm : public PairingPanel {
    Q_OBJECT
public:
    explicit PairingManualForm(QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setNarrow(bool narrow);

    PairingTextField *payloadField() const { return _payload; }
    PairingTextField *ipField() const { return _ip; }
    PairingTextField *portField() const { return _port; }
    PairingButton *pasteButton() const { return _paste; }
    PairingButton *connectButton() const { return _connect; }

private:
    PairingTextField *_payload = nullptr;
    PairingTextField *_ip = nullptr;
    PairingTextField *_port = nullptr;
    PairingButton *_paste = nullptr;
    PairingButton *_connect = nullptr;
    QHBoxLayout *_addressRow = nullptr;
    QBoxLayout *_column = nullptr;
    bool _narrow = false;
};
