/*
 * Supplies what the fixtures stand on: throwaway storage, client options that keep to it, a themed
 * window and a scripted PIN login. A fixture links its client with `connectClient` first, then
 * builds a session and logs it in through `loginThroughMaster`. The routes and answers live here,
 * so the scripted master and the tests that count its requests use the same paths.
 */
#include "WaiterTestKit.h"

#include "FakeMasterAnswers.h"

#include "theme/WaiterPalette.h"

#include <QJsonArray>
#include <QVBoxLayout>

#include <QTest>

namespace waitertest {

QCoro::Task<SecureStore::Result> MemorySecureStore::read(const QString &key) {
    // A missing key is a success without a value, not an error, so a first start with an empty
    // store looks normal to the caller.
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
    ZelvoSatelliteClient::Timings t = fakemaster::fastTimings();
    // Long enough for a test to hold the master's answer and release it.
    t.requestDeadline = std::chrono::seconds(30);
    return t;
}

ZelvoSatelliteClient::Options Stores::clientOptions() const {
    ZelvoSatelliteClient::Options o;
    o.settingsFile = settingsFile();
    // The pointer is shared, so clients made from one `Stores` see the same secrets and the same
    // preference file, which allows a restart to be played out.
    o.secureStore = secure;
    o.timings = fastTimings();
    // Announcements are never listened for on a real port in tests.
    o.udpPort = 0;
    o.udpBindAddress = QHostAddress(QHostAddress::LocalHost);
    // An empty list keeps the addresses of the machine running the test out of the result.
    o.localAddresses = [] { return QStringList{}; };
    // Dish pictures are mirrored in this folder, never in the user's own.
    o.mediaCacheFolder = dir.filePath(QStringLiteral("media"));
    return o;
}

void Stores::setPref(const QString &key, const QString &value) const {
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(key, value);
    // Writes the value to the file at once, so that whatever opens the preferences next finds it
    // there.
    s.sync();
}

QVariant Stores::pref(const QString &key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(key);
}

bool connectClient(FakeMaster &master, ZelvoSatelliteClient &client, const QJsonObject &snapshot) {
    return fakemaster::connectClient(master, client, fakemaster::authOk({.snapshot = snapshot}));
}

ZelvoOverlayHost *fillWithHost(QWidget &window, bool dark) {
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *host = new ZelvoOverlayHost(&window);
    layout->addWidget(host);
    WaiterPalette::applyTheme(&window, dark, false);
    host->setColors(WaiterPalette::overlayColors(dark));
    return host;
}

QString waiterAuthPath() { return QStringLiteral("/api/waiter/auth"); }
QString supervisorCheckPath() { return QStringLiteral("/api/kiosk/verify-supervisor-pin"); }
QString openTablePath(const QString &tableId) {
    return QStringLiteral("/api/waiter/tables/%1/open").arg(tableId);
}

QJsonObject loginAccepted(const QString &name, const QString &role) {
    return QJsonObject{{"success", true},
                       {"name", name},
                       {"user_id", "12"},
                       {"role", role},
                       {"permissions", QJsonArray{"openTable", "fireKitchen"}}};
}

QJsonObject loginRefused(const QString &message) {
    return QJsonObject{{"success", false}, {"error", message}};
}

std::optional<QString> finish(const uitest::Started<std::optional<QString>> &run) {
    // An empty optional already means logged in, so a run that does not end in time needs a text
    // of its own to count as a failure.
    return zelvotest::waitForEnd(run, 5000) ? run.value()
                                            : std::optional<QString>(QStringLiteral("<no answer>"));
}

std::optional<QString> loginThroughMaster(FakeMaster &master, WaiterSessionController &session,
                                          const QJsonObject &answer, const QString &pin) {
    // The answer has to be scripted before the login starts, since that request is what it replies
    // to.
    master.on("POST", waiterAuthPath()).json(200, answer);
    return finish(uitest::start(session.loginWithPin(pin)));
}

} // namespace waitertest
