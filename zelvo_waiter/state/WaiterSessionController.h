#pragma once

#include "ZelvoSatelliteClient.h"

#include "models/floor/RestaurantTable.h"
#include "models/floor/TableAccessDecision.h"
#include "models/kitchen/KitchenOrder.h"
#include "utils/Lifetime.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class WaiterPreferenceStore;

enum class WaiterThemeMode { light, dark };

// The one object that knows which waiter is logged in on this terminal: PIN
// login through the master, the waiter's name, role label and permissions,
// every permission question of the screens, the inactivity lock, the
// ready-at-the-pass alert and the theme mode.
//
// Observable: changed() is emitted directly after each change, never once
// disposed. Everything runs on the UI event loop.
class WaiterSessionController : public QObject, public Disposable {
    Q_OBJECT
public:
    struct Options {
        // Preference file (INI); empty: the application's default settings.
        QString settingsFile;
        // Fixed in the app; tests shorten them.
        std::chrono::milliseconds inactivityTimeout{std::chrono::seconds(300)};
        std::chrono::milliseconds readyAlertLife{std::chrono::seconds(7)};
    };

    explicit WaiterSessionController(ZelvoSatelliteClient *client, QObject *parent = nullptr);
    WaiterSessionController(ZelvoSatelliteClient *client, Options options, QObject *parent = nullptr);
    ~WaiterSessionController() override;

    ZelvoSatelliteClient *client() const { return _client; }

    // ---- Waiter ----

    bool isAuthenticated() const;
    // None on success, else the French text to show. A PIN shorter than 4
    // characters (trimmed) is refused without asking the master.
    QCoro::Task<std::optional<QString>> loginWithPin(QString pin);
    // Permission names from the login answer's "permissions" (a map of flags
    // or a list); trimmed, each once, in the master's order.
    static QStringList parsePermissions(const QJsonValue &value);
    // The French label of a master role ("admin" gives "Responsable").
    static QString formatRoleLabel(const QString &role);

    const std::optional<QString> &waiterName() const { return _waiterName; }
    const std::optional<QString> &waiterUserId() const { return _waiterUserId; }
    const QString &roleLabel() const { return _roleLabel; }
    const QStringList &permissions() const { return _permissions; }
    // Two letters for the header; "SV" without a name.
    QString waiterInitials() const;
    // The trimmed user id as an integer; none when absent, empty or not one.
    std::optional<qint64> waiterUserIdInt() const;

    // ---- Permissions ----

    bool hasPermission(const QString &name) const;
    bool hasElevatedTableAccess() const;
    TableAccessDecision evaluateTableAccess(const RestaurantTable &table) const;
    bool canViewKitchenOrder(const KitchenOrder &order) const;
    bool canCollectPayment() const;

    // ---- Lock ----

    // Pointer activity (the app-wide activity filter): restarts the
    // inactivity timer of a logged-in waiter; ignored while locked.
    void recordUserActivity();
    void lockWaiter();
    bool isInactivityTimerRunning() const;
    std::chrono::milliseconds inactivityTimeout() const { return _options.inactivityTimeout; }

    // ---- Ready alert ----

    const std::optional<KitchenOrder> &readyAlertOrder() const { return _readyAlertOrder; }
    void dismissReadyAlert(bool notify = true);

    // ---- Theme ----

    WaiterThemeMode themeMode() const { return _themeMode; }
    bool isDarkMode() const { return _themeMode == WaiterThemeMode::dark; }
    // Flips the mode, notifies, plays the tap cue and stores the mode.
    void toggleThemeMode();

    // Cancels the timers and the client subscriptions; nothing notifies
    // afterwards. A second call does nothing.
    void dispose();

    static QString _kThemeMode() { return QStringLiteral("zelvo_waiter_theme_mode"); }

signals:
    void changed();

private:
    // Applies the master's answer: none when the waiter is now logged in, else the text to show.
    std::optional<QString> _applyLogin(const WriteResult<QJsonObject> &login);
    void _handleOrderReady(const KitchenOrder &order);
    void _restartInactivityTimer();
    void _onInactivityTimeout();
    void _loadSavedThemeMode();
    void _notify();

    QPointer<ZelvoSatelliteClient> _client;
    Options _options;
    std::unique_ptr<WaiterPreferenceStore> _prefs;
    WaiterThemeMode _themeMode = WaiterThemeMode::light;
    std::optional<QString> _waiterName;
    std::optional<QString> _waiterUserId;
    QString _roleLabel;
    QStringList _permissions;
    std::optional<KitchenOrder> _readyAlertOrder;
    QTimer *_readyAlertTimer = nullptr;
    QTimer *_inactivityTimer = nullptr;
    QMetaObject::Connection _orderReadySubscription;
    QMetaObject::Connection _revokedSubscription;
};
