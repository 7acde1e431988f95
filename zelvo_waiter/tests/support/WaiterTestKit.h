#pragma once

// Shared pieces of the app's tests: a temporary preference file with an
// in-memory secure store, a client linked to the fake master, and the
// master's routes and answers of the PIN login.

#include "FakeMaster.h"
#include "FakeMasterLink.h"
#include "UiTestKit.h"
#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "state/WaiterSessionController.h"
#include "SecureStore.h"

#include <QHash>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace waitertest {

// Keeps secrets in memory and answers at once.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<Result> read(const QString &key) override;
    QCoro::Task<Result> write(const QString &key, const QString &value) override;
    QCoro::Task<Result> remove(const QString &key) override;
    QHash<QString, QString> values;
};

ZelvoSatelliteClient::Timings fastTimings();

// A temporary preference file and a secure store for one app or client.
struct Stores {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();

    QString settingsFile() const { return dir.filePath(QStringLiteral("prefs.ini")); }
    ZelvoSatelliteClient::Options clientOptions() const;
    void setPref(const QString &key, const QString &value) const;
    QVariant pref(const QString &key) const;
};

// Links the client to the fake master (auth answered with `snapshot`) and
// waits for the link. False when it did not come up.
bool connectClient(FakeMaster &master, ZelvoSatelliteClient &client, const QJsonObject &snapshot = {});

// Fills `window` with the overlay host (no margins), in the app's palette
// for the theme; the host, a child of the window.
ZelvoOverlayHost *fillWithHost(QWidget &window, bool dark);

// The master's routes this app's screens call.
QString waiterAuthPath();      // the waiter PIN login
QString supervisorCheckPath(); // the supervisor PIN check
QString openTablePath(const QString &tableId);

// The master's answers to a waiter PIN.
QJsonObject loginAccepted(const QString &name = QStringLiteral("Amina Benali"),
                          const QString &role = QStringLiteral("waiter"));
QJsonObject loginRefused(const QString &message);

// Scripts the master's PIN login with `answer` (status 200) and logs the
// session in with `pin`: none when logged in, else the text the session gave
// ("<no answer>" when the login did not end).
std::optional<QString> loginThroughMaster(FakeMaster &master, WaiterSessionController &session,
                                          const QJsonObject &answer = loginAccepted(),
                                          const QString &pin = QStringLiteral("1234"));
// Runs a started login to its end; the same results as above.
std::optional<QString> finish(const uitest::Started<std::optional<QString>> &run);

} // namespace waitertest
