/*
 * Keeps one waiter's login state and answers questions from it. loginWithPin awaits the client's
 * PIN check and hands the result to _applyLogin, which fills the name, user id, role label and
 * permissions that the access and payment checks read later. A non-empty name is what counts as
 * logged in, so it must be set before the inactivity timer is restarted; lockWaiter clears it on
 * timeout or when the client reports a revoked session. Ready orders pass the same access rules
 * before they become an alert. Changes are announced through _notify, which falls silent after
 * dispose.
 */
#include "WaiterSessionController.h"

#include "SessionLog.h"
#include "WaiterPreferenceStore.h"
#include "ZelvoSoundCue.h"

#include "models/floor/TableAccessPolicy.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Serves both as the role label when none is known and as the waiter's name when the login answer
// brings no usable one.
const QString kDefaultRole = QStringLiteral("Serveur");

// A permission flag of the map form: true, the number 1, or the texts "true"
// (any case) and "1", trimmed.
bool isGranted(const QJsonValue &value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble() == 1.0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// A JSON value as text for a login field: strings as they are, numbers without
// a trailing ".0", none for absent or null.
std::optional<QString> textOf(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (value.isString()) return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A whole number goes through qint64, so 12.0 becomes "12" and can be read back by
        // waiterUserIdInt; 12.5 takes the next line, where 17 significant digits are enough to
        // keep a double exactly.
        if (number == double(qint64(number))) return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

} // namespace

WaiterSessionController::WaiterSessionController(ZelvoSatelliteClient *client, QObject *parent)
    : WaiterSessionController(client, Options{}, parent) {}

WaiterSessionController::WaiterSessionController(ZelvoSatelliteClient *client, Options options,
                                                 QObject *parent)
    : QObject(parent)
    , _client(client)
    , _options(std::move(options))
    , _prefs(std::make_unique<WaiterPreferenceStore>(_options.settingsFile))
    , _roleLabel(kDefaultRole) {
    // Both timers are children of the controller and single-shot: an expiry locks or clears once,
    // and only a new start arms them again.
    _inactivityTimer = new QTimer(this);
    _inactivityTimer->setSingleShot(true);
    connect(_inactivityTimer, &QTimer::timeout, this, &WaiterSessionController::_onInactivityTimeout);
    _readyAlertTimer = new QTimer(this);
    _readyAlertTimer->setSingleShot(true);
    connect(_readyAlertTimer, &QTimer::timeout, this, [this] {
        if (isDisposed()) return;
        // The alert is cleared before the notification, so listeners that read readyAlertOrder()
        // find it gone.
        _readyAlertOrder.reset();
        _notify();
    });
    // A null client is allowed: there are then no ready orders or revocations to hear, and the
    // checks below use default configurations. The connections are kept so that dispose can cut
    // exactly these two.
    if (client) {
        _orderReadySubscription = connect(client, &ZelvoSatelliteClient::onOrderReady, this,
                                          &WaiterSessionController::_handleOrderReady);
        _revokedSubscription =
            connect(client, &ZelvoSatelliteClient::onSessionRevoked, this, [this] { lockWaiter(); });
    }
    // Runs last in the constructor, before a listener can have connected, so a screen has to read
    // themeMode() itself rather than wait for changed().
    _loadSavedThemeMode();
}

WaiterSessionController::~WaiterSessionController() { dispose(); }

// The name alone decides. A missing user id or an empty permission list does not make the waiter
// logged out.
bool WaiterSessionController::isAuthenticated() const {
    return _waiterName && !_waiterName->trimmed().isEmpty();
}

QCoro::Task<std::optional<QString>> WaiterSessionController::loginWithPin(QString pin) {
    pin = pin.trimmed();
    if (pin.size() < 4) co_return QStringLiteral("Veuillez saisir au moins 4 chiffres.");
    if (isDisposed()) co_return std::nullopt;
    // The controller may be disposed or destroyed while the coroutine is suspended, so after the
    // co_await members are reached through this guard, and only once gone() has been ruled out.
    const LifetimeGuard self(this);
    // Held in this frame: the client may go away during the check.
    QPointer<ZelvoSatelliteClient> client = _client;
    WriteResult<QJsonObject> login;
    if (client) login = co_await client->authenticateWaiterPin(std::move(pin));
    if (self.gone()) co_return std::nullopt;
    co_return self->_applyLogin(login);
}

std::optional<QString> WaiterSessionController::_applyLogin(const WriteResult<QJsonObject> &login) {
    // The master's answer keys (or the demo's, or the client's text when
    // nobody judged the PIN).
    const QJsonObject &answer = login.answer;
    // A refusal returns before a member is touched, so a waiter who was already logged in stays
    // so. The text shown is "error", then "message" if "error" is absent or null, then the fixed
    // sentence if the chosen one is blank.
    if (!login.ok()) {
        QJsonValue reason = answer.value(QStringLiteral("error"));
        if (reason.isUndefined() || reason.isNull()) reason = answer.value(QStringLiteral("message"));
        const QString text = textOf(reason).value_or(QString()).trimmed();
        qCDebug(lcWaiterSession) << "PIN login refused";
        if (!text.isEmpty()) return text;
        return QStringLiteral("Code PIN invalide. Vérifiez votre identifiant serveur.");
    }

    // The fallback to "waiter_name" is for an absent or null "name" only. A blank "name" is kept
    // as the answer and ends up as "Serveur" below, so a successful login has a non-empty name in
    // each case.
    QJsonValue name = answer.value(QStringLiteral("name"));
    if (name.isUndefined() || name.isNull()) name = answer.value(QStringLiteral("waiter_name"));
    const QString trimmedName = textOf(name).value_or(QString()).trimmed();
    _waiterName = trimmedName.isEmpty() ? kDefaultRole : trimmedName;
    _waiterUserId = textOf(answer.value(QStringLiteral("user_id")));
    _roleLabel = formatRoleLabel(textOf(answer.value(QStringLiteral("role"))).value_or(QString()));
    _permissions = parsePermissions(answer.value(QStringLiteral("permissions")));
    qCDebug(lcWaiterSession) << "waiter logged in, role" << _roleLabel;
    // Must follow the assignment of _waiterName: the timer is started only when isAuthenticated()
    // holds.
    _restartInactivityTimer();
    ZelvoSoundCue::tapWithHaptic();
    _notify();
    return std::nullopt;
}

QStringList WaiterSessionController::parsePermissions(const QJsonValue &value) {
    QStringList out;
    // Duplicates are compared with case, after trimming: " a" and "a" give one entry, "a" and "A"
    // give two. hasPermission ignores case, so the extra entry changes no result.
    auto take = [&out](const QString &raw) {
        const QString name = raw.trimmed();
        if (!name.isEmpty() && !out.contains(name)) out << name;
    };
    if (value.isObject()) {
        // QJsonObject keeps its keys sorted; the master's order is not kept by Qt's reader.
        const QJsonObject map = value.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // With {"a": true, "b": 0, "c": "TRUE"} the result is a and c; flags that are not
            // granted are dropped rather than stored as refusals.
            if (isGranted(it.value())) take(it.key());
        }
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (const auto text = textOf(item)) take(*text);
        }
    }
    return out;
}

// The result is more than display text: it is also what TableAccessPolicy::isElevatedRole
// receives, so changing a label here can change access rights. " Manager " gives "Chef de salle",
// while an unlisted role such as "Barman" is returned trimmed in its own case.
QString WaiterSessionController::formatRoleLabel(const QString &role) {
    const QString trimmed = role.trimmed();
    if (trimmed.isEmpty()) return kDefaultRole;
    const QString key = trimmed.toLower();
    if (key == QLatin1String("admin") || key == QLatin1String("administrator"))
        return QStringLiteral("Responsable");
    if (key == QLatin1String("manager") || key == QLatin1String("supervisor"))
        return QStringLiteral("Chef de salle");
    if (key == QLatin1String("cashier") || key == QLatin1String("caissier"))
        return QStringLiteral("Caissier");
    if (key == QLatin1String("waiter") || key == QLatin1String("server") || key == QLatin1String("serveur"))
        return kDefaultRole;
    return trimmed;
}

QString WaiterSessionController::waiterInitials() const {
    const QString name = _waiterName.value_or(QString()).trimmed();
    if (name.isEmpty()) return QStringLiteral("SV");
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = name.split(spaces, Qt::SkipEmptyParts);
    // "Amina Benali" gives "AB" and "Karim" gives "KA". Words after the second are ignored, and a
    // one-letter name gives that single letter.
    if (words.size() == 1) return words.first().left(2).toUpper();
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

std::optional<qint64> WaiterSessionController::waiterUserIdInt() const {
    if (!_waiterUserId) return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" or "A12" gives
    // none.
    const qint64 id = _waiterUserId->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

bool WaiterSessionController::hasPermission(const QString &name) const {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return false;
    for (const QString &held : _permissions) {
        // A held "*" grants any non-blank name. The blank request has already been refused above,
        // so the wildcard does not cover it.
        if (held == QLatin1String("*") || held.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool WaiterSessionController::hasElevatedTableAccess() const {
    return TableAccessPolicy::isElevatedRole(_roleLabel) || hasPermission(QStringLiteral("accessAllTables"));
}

TableAccessDecision WaiterSessionController::evaluateTableAccess(const RestaurantTable &table) const {
    // Without a client the default configuration is used, so the question still gets an answer.
    // The permission and the elevated role are passed as two separate facts and the policy weighs
    // them.
    const TableAccessConfig config = _client ? _client->tableAccessConfig() : TableAccessConfig::defaults();
    return TableAccessPolicy::evaluate(config, hasPermission(QStringLiteral("accessAllTables")),
                                       TableAccessPolicy::isElevatedRole(_roleLabel), waiterUserIdInt(),
                                       _waiterName, _roleLabel, table);
}

bool WaiterSessionController::canViewKitchenOrder(const KitchenOrder &order) const {
    // Stays empty when the order has no table id, the client is gone or the id is unknown; the
    // policy then has to decide from the order alone.
    std::optional<RestaurantTable> table;
    const QString wantedId = order.tableId().value_or(QString()).trimmed();
    // The first table with that id, through the state's index (no scan).
    if (!wantedId.isEmpty() && _client) table = _client->tableById(wantedId);
    const TableAccessConfig config = _client ? _client->tableAccessConfig() : TableAccessConfig::defaults();
    return TableAccessPolicy::canViewKitchenOrder(config, hasPermission(QStringLiteral("accessAllTables")),
                                                  TableAccessPolicy::isElevatedRole(_roleLabel),
                                                  waiterUserIdInt(), _waiterName, _roleLabel, order, table);
}

bool WaiterSessionController::canCollectPayment() const {
    const WaiterPayConfig config = _client ? _client->waiterPayConfig() : WaiterPayConfig::defaults();
    // Three gates in turn: the feature is on, at least one payment kind is allowed, and this
    // waiter qualifies. An elevated role therefore does not help when cash, card and mixed are all
    // off.
    if (!config.waiterPayEnabled()) return false;
    if (!config.waiterPayAllowCash() && !config.waiterPayAllowCard() && !config.waiterPayAllowMixed())
        return false;
    return config.waiterPayAllowAllWaiters() || TableAccessPolicy::isElevatedRole(_roleLabel) ||
           hasPermission(QStringLiteral("collectPaymentOnWaiter"));
}

void WaiterSessionController::recordUserActivity() {
    if (isDisposed() || !isAuthenticated()) return;
    _restartInactivityTimer();
}

// Reached from the inactivity timeout, from the client's revocation signal and from direct calls.
// It also notifies when nobody was logged in.
void WaiterSessionController::lockWaiter() {
    if (isDisposed()) return;
    _inactivityTimer->stop();
    _waiterName.reset();
    _waiterUserId.reset();
    _roleLabel = kDefaultRole;
    _permissions.clear();
    // Dismissed silently because the _notify below covers the whole change; listeners get one
    // changed() and see the name, permissions and alert already cleared.
    dismissReadyAlert(false);
    qCDebug(lcWaiterSession) << "session locked";
    _notify();
}

bool WaiterSessionController::isInactivityTimerRunning() const { return _inactivityTimer->isActive(); }

void WaiterSessionController::_restartInactivityTimer() {
    // Stopping first means that a locked session or a timeout of zero or less leaves the timer
    // off, which is how the automatic lock can be disabled.
    _inactivityTimer->stop();
    if (isDisposed()) return;
    if (isAuthenticated() && _options.inactivityTimeout.count() > 0) {
        _inactivityTimer->start(_options.inactivityTimeout);
    }
}

void WaiterSessionController::_onInactivityTimeout() {
    if (!isDisposed() && isAuthenticated()) lockWaiter();
}

void WaiterSessionController::_handleOrderReady(const KitchenOrder &order) {
    // canViewKitchenOrder comes last, so a table is looked up only for a logged-in waiter and an
    // order that is not a void notice.
    if (isDisposed() || !isAuthenticated() || order.isVoidNotice() || !canViewKitchenOrder(order)) return;
    _readyAlertOrder = order;
    // start() on a running timer begins again, so a second ready order replaces the first and gets
    // its full time, 7 seconds by default.
    _readyAlertTimer->start(_options.readyAlertLife);
    ZelvoSoundCue::urgentAlert();
    _notify();
}

void WaiterSessionController::dismissReadyAlert(bool notify) {
    // The timer is stopped even when no alert is held; changed() is emitted only if one was really
    // removed.
    _readyAlertTimer->stop();
    if (!_readyAlertOrder) return;
    _readyAlertOrder.reset();
    if (notify) _notify();
}

void WaiterSessionController::toggleThemeMode() {
    if (isDisposed()) return;
    _themeMode = _themeMode == WaiterThemeMode::dark ? WaiterThemeMode::light : WaiterThemeMode::dark;
    _notify();
    ZelvoSoundCue::tapWithHaptic();
    const QString stored =
        _themeMode == WaiterThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Stored after the screens were told, so a refused write leaves the new mode in force for this
    // run; only the next start falls back to the older value.
    if (!_prefs->setText(_kThemeMode(), stored)) {
        qCDebug(lcWaiterSession) << "theme mode not stored: the preference store refused";
    }
}

void WaiterSessionController::_loadSavedThemeMode() {
    const std::optional<QString> stored = _prefs->text(_kThemeMode());
    // Nothing stored, or a text other than "dark" and "light", keeps the light default without a
    // notification.
    if (isDisposed() || !stored) return;
    if (*stored == QLatin1String("dark")) {
        _themeMode = WaiterThemeMode::dark;
        _notify();
    } else if (*stored == QLatin1String("light")) {
        _themeMode = WaiterThemeMode::light;
        _notify();
    }
}

void WaiterSessionController::dispose() {
    // markDisposed lets one call through, so an explicit dispose followed by the destructor is
    // harmless. Marking comes first because _notify and the timer handlers test that flag.
    if (!markDisposed()) return;
    _inactivityTimer->stop();
    _readyAlertTimer->stop();
    QObject::disconnect(_orderReadySubscription);
    QObject::disconnect(_revokedSubscription);
    // Listeners are released: nothing is emitted after this.
    QObject::disconnect(this, &WaiterSessionController::changed, nullptr, nullptr);
}

void WaiterSessionController::_notify() {
    if (!isDisposed()) emit changed();
}
