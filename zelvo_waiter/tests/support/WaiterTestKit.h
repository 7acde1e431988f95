#pragma once

// Shared pieces of the app's tests: a temporary preference file with an
// in-memory secure store, a client linked to the fake master, and a PIN check
// whose answers the test scripts (and can hold back).

#include "FakeMaster.h"
#include "storage/SecureStore.h"
#include "UiTestKit.h"
#include "ZelvoPendingResult.h"
#include "ZelvoSatelliteClient.h"
#include "state/WaiterSessionController.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>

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

// The master's answer to a PIN, scripted by the test.
class ScriptedPinCheck {
public:
    // Every later PIN gets this answer at once.
    void answer(const QJsonObject &reply) {
        _reply = reply;
        _hold = false;
    }
    // Later PINs wait until release().
    void hold() { _hold = true; }
    void release(const QJsonObject &reply);
    int calls() const { return _calls; }
    QString lastPin() const { return _lastPin; }

    WaiterSessionController::PinCheck function();

    static QJsonObject accepted(const QString &name = QStringLiteral("Amina Benali"),
                                const QString &role = QStringLiteral("waiter"));
    static QJsonObject refused(const QString &message);

private:
    QJsonObject _reply = accepted();
    bool _hold = false;
    int _calls = 0;
    QString _lastPin;
    QList<ZelvoPendingResult<QJsonObject>> _held;
};

} // namespace waitertest
