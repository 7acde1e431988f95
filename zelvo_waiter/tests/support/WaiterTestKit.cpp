#include "WaiterTestKit.h"

#include "FakeMasterAnswers.h"

#include <QTest>

namespace waitertest {

QCoro::Task<SecureStore::Result> MemorySecureStore::read(const QString &key) {
    if (!values.contains(key)) co_return Result::success();
    co_return Result::success(values.value(key));
}

QCoro::Task<SecureStore::Result> MemorySecureStore::write(const QString &key, const QString &value) {
    values.insert(key, value);
    co_return Result::success();
}

QCoro::Task<SecureStore::Result> MemorySecureStore::remove(const QString &key) {
    values.remove(key);
    co_return Result::success();
}

ZelvoSatelliteClient::Timings fastTimings() {
    ZelvoSatelliteClient::Timings t;
    t.authDeadline = std::chrono::milliseconds(1500);
    t.requestDeadline = std::chrono::milliseconds(1500);
    t.wsConnectLimit = std::chrono::milliseconds(1500);
    t.heartbeatInterval = std::chrono::hours(1);
    t.pongTimeout = std::chrono::hours(2);
    t.wsCloseGrace = std::chrono::milliseconds(300);
    return t;
}

ZelvoSatelliteClient::Options Stores::clientOptions() const {
    ZelvoSatelliteClient::Options o;
    o.settingsFile = settingsFile();
    o.secureStore = secure;
    o.timings = fastTimings();
    // Announcements are never listened for on a real port in tests.
    o.udpPort = 0;
    o.udpBindAddress = QHostAddress(QHostAddress::LocalHost);
    o.localAddresses = [] { return QStringList{}; };
    return o;
}

void Stores::setPref(const QString &key, const QString &value) const {
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

QVariant Stores::pref(const QString &key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(key);
}

bool connectClient(FakeMaster &master, ZelvoSatelliteClient &client, const QJsonObject &snapshot) {
    if (!master.isListening()) return false;
    master.on("POST", "/api/mesh/auth").json(200, fakemaster::authOk({.snapshot = snapshot}));
    auto run = uitest::start(client.connectToMaster(master.host(), master.port()));
    for (int i = 0; i < 250 && !run.done(); ++i) QTest::qWait(20);
    return run.done() && run.value();
}

void ScriptedPinCheck::release(const QJsonObject &reply) {
    const QList<ZelvoPendingResult<QJsonObject>> held = std::exchange(_held, {});
    _hold = false;
    for (const auto &pending : held) pending.settle(reply);
}

WaiterSessionController::PinCheck ScriptedPinCheck::function() {
    return [this](QString pin) -> QCoro::Task<QJsonObject> {
        ++_calls;
        _lastPin = pin;
        if (!_hold) co_return _reply;
        ZelvoPendingResult<QJsonObject> pending;
        _held << pending;
        co_return co_await pending;
    };
}

QJsonObject ScriptedPinCheck::accepted(const QString &name, const QString &role) {
    return QJsonObject{{"success", true},
                       {"name", name},
                       {"user_id", "12"},
                       {"role", role},
                       {"permissions", QJsonArray{"openTable", "fireKitchen"}}};
}

QJsonObject ScriptedPinCheck::refused(const QString &message) {
    return QJsonObject{{"success", false}, {"error", message}};
}

} // namespace waitertest
