/*
 * Keeps plain preferences in a QSettings store and secrets in a separate secure store, behind one
 * object. Plain reads answer none for a missing value, while each plain write or removal is
 * flushed at once and throws if the store reports an error. The secret operations are coroutines
 * that go through the secure store, and reading a secret also moves a copy still held in the plain
 * preferences.
 */
#include "ClientPreferences.h"

#include "storage/StorageLog.h"

#include <QSettings>

#include <stdexcept>

ClientPreferences::ClientPreferences(const QString &settingsFile, std::shared_ptr<SecureStore> secureStore)
    : _settings(settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                       : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
    , _secure(std::move(secureStore)) {}

ClientPreferences::~ClientPreferences() = default;

std::optional<QString> ClientPreferences::text(const QString &key) const {
    const QVariant v = _settings->value(key);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

// Gives none for a missing value and for text that is no whole number: " 8089 " reads as 8089,
// "8089.5" as none.
std::optional<qint64> ClientPreferences::integer(const QString &key) const {
    const QVariant v = _settings->value(key);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    // INI files give every value back as text.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

bool ClientPreferences::contains(const QString &key) const { return _settings->contains(key); }

void ClientPreferences::setText(const QString &key, const QString &value) {
    _settings->setValue(key, value);
    flush();
}

void ClientPreferences::setInteger(const QString &key, qint64 value) {
    _settings->setValue(key, value);
    flush();
}

void ClientPreferences::remove(const QString &key) {
    _settings->remove(key);
    flush();
}

QString ClientPreferences::settingsFileName() const { return _settings->fileName(); }

// sync() reports nothing itself, so the outcome is taken from status(). A throw reaches the caller
// of the setter or removal, after the change was already made in the QSettings object.
void ClientPreferences::flush() {
    _settings->sync();
    switch (_settings->status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        throw std::runtime_error("preference store not writable");
    case QSettings::FormatError:
        throw std::runtime_error("preference store unreadable");
    }
}

// Both parameters are held by value in the coroutine: the shared pointer keeps the preferences
// alive across the waits, and the key stays valid for the stores that take it by reference.
QCoro::Task<std::optional<QString>> ClientPreferences::readSecret(std::shared_ptr<ClientPreferences> prefs,
                                                                  QString key) {
    const auto stored = co_await prefs->_secure->read(key);
    if (!stored.ok) throw std::runtime_error("secure store read failed: " + stored.error.toStdString());
    // A blank secret counts as missing, so "  " in the secure store still lets the plain copy be
    // used.
    if (stored.value && !stored.value->trimmed().isEmpty()) co_return stored.value;

    const auto plain = prefs->text(key);
    if (!plain || plain->trimmed().isEmpty()) co_return stored.value;

    // A secret left in the plain store by an older version: move it.
    const auto written = co_await prefs->_secure->write(key, *plain);
    // The plain copy goes only after the secure store confirmed the write; the other order could
    // lose the secret when that write fails.
    if (written.ok) {
        // remove() flushes and can throw. The secret is already moved by then, so the failure is
        // logged and the caller still gets its value.
        try {
            prefs->remove(key);
        } catch (const std::exception &e) {
            qCDebug(lcStorage).noquote()
                << "[ZelvoSatelliteClient] Failed removing a moved secret from preferences:" << e.what();
        }
    } else {
        // The plain copy stays until a later start manages the move.
        qCDebug(lcStorage).noquote() << "[ZelvoSatelliteClient] Failed moving a secret to the secure store:"
                                     << written.error;
    }
    co_return plain;
}

QCoro::Task<> ClientPreferences::writeSecret(std::shared_ptr<ClientPreferences> prefs, QString key,
                                             QString value) {
    const auto written = co_await prefs->_secure->write(key, value);
    if (!written.ok) throw std::runtime_error("secure store write failed: " + written.error.toStdString());
}

// A failure comes back as false, whereas reading and writing a secret throw.
QCoro::Task<bool> ClientPreferences::removeSecret(std::shared_ptr<ClientPreferences> prefs, QString key) {
    const auto removed = co_await prefs->_secure->remove(key);
    co_return removed.ok;
}
