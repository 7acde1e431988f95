#pragma once

#include "SecureStore.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The client's two stores: the plain preference store (QSettings) for the
// device identity and the master address, and the secure store for secrets.
//
// Plain reads and writes are synchronous; a failed write throws
// std::runtime_error so that a guarded block skips its remaining steps. Secret
// operations are coroutines taking the preferences by shared pointer, so that
// they stay safe when the client goes away while they wait.
class ClientPreferences {
public:
    // An empty file name uses the application's default settings location.
    ClientPreferences(const QString &settingsFile, std::shared_ptr<SecureStore> secureStore);
    ~ClientPreferences();
    ClientPreferences(const ClientPreferences &) = delete;
    ClientPreferences &operator=(const ClientPreferences &) = delete;

    // The stored text, none when absent.
    std::optional<QString> text(const QString &key) const;
    // The stored integer, none when absent or not an integer.
    std::optional<qint64> integer(const QString &key) const;
    bool contains(const QString &key) const;

    // Write and flush; throw std::runtime_error when the store refuses.
    void setText(const QString &key, const QString &value);
    void setInteger(const QString &key, qint64 value);
    void remove(const QString &key);

    std::shared_ptr<SecureStore> secureStore() const { return _secure; }
    QString settingsFileName() const;

    // The secret under key in the secure store. When the secure store has none
    // (or a blank one) but the plain store still holds the key, that value is
    // moved: written to the secure store, and removed from the plain store only
    // once the secure write succeeded. Throws std::runtime_error when the
    // secure store cannot be read. The error text never holds the secret.
    static QCoro::Task<std::optional<QString>> readSecret(std::shared_ptr<ClientPreferences> prefs,
                                                          QString key);
    // Throws std::runtime_error when the secure store refuses the write.
    static QCoro::Task<> writeSecret(std::shared_ptr<ClientPreferences> prefs, QString key, QString value);
    // Gives false when the secure store refused; never throws.
    static QCoro::Task<bool> removeSecret(std::shared_ptr<ClientPreferences> prefs, QString key);

private:
    void flush();

    std::unique_ptr<QSettings> _settings;
    std::shared_ptr<SecureStore> _secure;
};
