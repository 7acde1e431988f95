#pragma once

#include "ZelvoOverlay.h"

#include "models/floor/RestaurantTable.h"
#include "models/floor/TableAccessDecision.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class ZelvoBusyButton;
class ZelvoButton;
class ZelvoOverlayHost;
class ZelvoSatelliteClient;

// "<table> verrouillée": why the table is locked and, when a manager may
// unlock it, a masked PIN field (`locked_table_manager_pin_field`, ASCII
// digits only) with "Déverrouiller" (`locked_table_manager_unlock_btn`).
// The PIN is checked by the master through the link client (its supervisor
// check). Ends with the verified PIN, trimmed; "Fermer" (`locked_table_manager_close_btn`)
// or any dismissal ends with none. The field is emptied when the dialog ends.
class WaiterManagerPinDialog : public ZelvoOverlay {
    Q_OBJECT
public:
    WaiterManagerPinDialog(const RestaurantTable &table, const TableAccessDecision &decision,
                           ZelvoSatelliteClient *client, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QString>> prompt(ZelvoOverlayHost *host, RestaurantTable table,
                                                      TableAccessDecision decision,
                                                      ZelvoSatelliteClient *client);

    // Keeps ASCII 0-9 only, at most `maxDigits`.
    static QString digitsOnly(const QString &text);
    static constexpr int maxDigits = 12;

    QString errorText() const;
    bool isVerifying() const { return _verifying; }

protected:
    bool event(QEvent *event) override;

private:
    QCoro::Task<> _unlock();
    void _setVerifying(bool verifying);
    void _setError(const QString &text);
    void _restyle();

    QPointer<ZelvoSatelliteClient> _client;
    bool _verifying = false;
    bool _canOverride = false;
    QLabel *_title = nullptr;
    QLabel *_body = nullptr;
    QLabel *_fieldLabel = nullptr;
    QLineEdit *_field = nullptr;
    QLabel *_error = nullptr;
    ZelvoButton *_close = nullptr;
    ZelvoBusyButton *_unlockButton = nullptr;
    QWidget *_lockMark = nullptr;
};
