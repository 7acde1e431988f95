#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The app's own keys in the plain preference store (the same store the link
// client uses): texts only. Failures are reported, never thrown.
class WaiterPreferenceStore {
public:
    // An empty file name uses the application's default settings location.
    explicit WaiterPreferenceStore(const QString &settingsFile);
    ~WaiterPreferenceStore();
    WaiterPreferenceStore(const WaiterPreferenceStore &) = delete;
    WaiterPreferenceStore &operator=(const WaiterPreferenceStore &) = delete;

    // The stored value as text; none when absent or unreadable.
    std::optional<QString> text(const QString &key) const;
    // Writes and flushes; false when the store refused.
    bool setText(const QString &key, const QString &value);

private:
    std::unique_ptr<QSettings> _settings;
};
