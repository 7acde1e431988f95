/*
 * Reads and writes text values through one QSettings object, syncing around each access so that
 * its status can be checked.
 */
#include "WaiterPreferenceStore.h"

#include <QSettings>

WaiterPreferenceStore::WaiterPreferenceStore(const QString &settingsFile)
    : _settings(settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                       : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
WaiterPreferenceStore::~WaiterPreferenceStore() = default;

std::optional<QString> WaiterPreferenceStore::text(const QString &key) const {
    _settings->sync();
    if (_settings->status() != QSettings::NoError || !_settings->contains(key)) return std::nullopt;
    const QVariant value = _settings->value(key);
    if (!value.canConvert<QString>()) return std::nullopt;
    return value.toString();
}

bool WaiterPreferenceStore::setText(const QString &key, const QString &value) {
    _settings->setValue(key, value);
    // setValue alone may delay the write; syncing first lets the status reflect it.
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}
