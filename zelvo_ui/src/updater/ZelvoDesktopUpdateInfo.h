#pragma once

#include "utils/FieldValue.h"

#include <QString>
#include <QStringList>

#include <optional>

// One update on offer, as the manifest describes it for one app.
struct ZelvoDesktopUpdateInfo {
    QString version;
    qint64 buildNumber = 1;
    QString title;
    QStringList changelog;
    // A .zip or a .dmg; only http:// and https:// addresses are kept.
    std::optional<QString> macosUrl;
    // Lower-case hexadecimal, as the manifest wrote it.
    std::optional<QString> macosSha256;
    bool mandatory = false;

    // "<version>+<buildNumber>", the key a dismissed pill is remembered by.
    QString offerKey() const;
    // A SHA-256 the download can be held to: 64 hexadecimal digits.
    bool hasUsableDigest() const;

    // The offer for `appId` in a decoded manifest. Throws MapReadError when
    // "suite", the app's entry or "changelog" is of another JSON type.
    static ZelvoDesktopUpdateInfo fromManifest(const FieldMap &manifest, const QString &appId);

    static std::optional<QString> _cleanUrl(const FieldValue &value);
    static std::optional<QString> _cleanHex(const FieldValue &value);
};
