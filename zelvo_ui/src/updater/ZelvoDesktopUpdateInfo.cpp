/*
 * Turns a decoded manifest into the offer for one app. fromManifest reads the common fields, then
 * goes down through the suite and the app's entry to the macOS archive, whose address and digest
 * pass through the two cleaners. A container of the wrong type throws, while a missing or unusable
 * address or digest is left empty. An offer that comes back is therefore not yet installable: the
 * caller still has to test macosUrl and hasUsableDigest.
 */
#include "ZelvoDesktopUpdateInfo.h"

#include "utils/MapReader.h"

using namespace Qt::StringLiterals;

namespace {

// A map that may be missing (an empty map then); any other kind is a type error.
FieldMap optionalMap(const FieldValue &value, QLatin1StringView field) {
    if (mapread::isAbsent(value)) return FieldMap();
    if (!value.isObject()) throw MapReadError(field, QStringLiteral("an object"));
    return value.toObject();
}

// An integer as the manifest wrote it, or a text holding one. A number
// written with a fraction (91.0) is not one.
qint64 buildNumberOf(const FieldValue &value) {
    if (value.kind() == FieldValue::Kind::integer && !value.isWholeReal()) return value.toInteger();
    // A text that does not parse counts as build 1, as a missing number does: "91" gives 91, but
    // 91.0 written as a number gives 1.
    if (value.isString()) return mapread::parseIntegerText(value.toString()).value_or(1);
    return 1;
}

} // namespace

QString ZelvoDesktopUpdateInfo::offerKey() const {
    return version + QLatin1Char('+') + QString::number(buildNumber);
}

bool ZelvoDesktopUpdateInfo::hasUsableDigest() const {
    // 64 digits are the 32 bytes of a SHA-256. Upper case is refused here, so a digest has to pass
    // through _cleanHex first.
    if (!macosSha256 || macosSha256->size() != 64) return false;
    for (const QChar c : *macosSha256) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

std::optional<QString> ZelvoDesktopUpdateInfo::_cleanUrl(const FieldValue &value) {
    if (mapread::isAbsent(value)) return std::nullopt;
    const QString text = mapread::textForm(value).trimmed();
    // Only the scheme is looked at, in lower case; whether plain http is acceptable for this
    // address is decided by the updater.
    if (text.startsWith("http://"_L1) || text.startsWith("https://"_L1)) return text;
    return std::nullopt;
}

std::optional<QString> ZelvoDesktopUpdateInfo::_cleanHex(const FieldValue &value) {
    if (mapread::isAbsent(value)) return std::nullopt;
    const QString text = mapread::textForm(value).trimmed().toLower();
    // Content is not checked here: a text that is not hexadecimal is kept, and hasUsableDigest
    // refuses it later.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

ZelvoDesktopUpdateInfo ZelvoDesktopUpdateInfo::fromManifest(const FieldMap &manifest, const QString &appId) {
    ZelvoDesktopUpdateInfo info;
    const FieldValue version = mapread::get(manifest, "version"_L1);
    info.version = mapread::isAbsent(version) ? QStringLiteral("1.0.0") : mapread::textForm(version).trimmed();
    info.buildNumber = buildNumberOf(mapread::first(manifest, {"buildNumber"_L1, "build_number"_L1}));
    const QString title = mapread::trimmedTextOf(manifest, "title"_L1);
    info.title = title.isEmpty() ? QStringLiteral("Mise à jour Zelvo Waiter disponible") : title;

    const FieldValue changelog = mapread::get(manifest, "changelog"_L1);
    if (!mapread::isAbsent(changelog)) {
        if (!changelog.isArray()) throw MapReadError("changelog"_L1, QStringLiteral("an array"));
        for (const FieldValue line : changelog.toArray()) {
            const QString text = mapread::textForm(line);
            if (!text.trimmed().isEmpty()) info.changelog << text;
        }
    }
    info.mandatory = mapread::flagTrueOnlyForTrue(mapread::get(manifest, "mandatory"_L1));

    const FieldMap suite = optionalMap(mapread::get(manifest, "suite"_L1), "suite"_L1);
    // The views made from this array do not own its bytes, so it has to stay a named local while
    // they are used.
    const QByteArray key = appId.toLatin1();
    const FieldMap entry = optionalMap(mapread::get(suite, QLatin1StringView(key)), QLatin1StringView(key));
    const FieldValue macos = mapread::get(entry, "macos"_L1);
    if (macos.isObject()) {
        const FieldMap archive = macos.toObject();
        // The first key present decides, even when its address is unusable.
        info.macosUrl = _cleanUrl(mapread::first(archive, {"url"_L1, "zipUrl"_L1, "dmgUrl"_L1}));
        info.macosSha256 = _cleanHex(mapread::get(archive, "sha256"_L1));
    } else {
        // In this flat form an unusable "macos" value falls through to "macosDmg", and the digest
        // is a sibling in the app's entry.
        info.macosUrl = _cleanUrl(macos);
        if (!info.macosUrl) info.macosUrl = _cleanUrl(mapread::get(entry, "macosDmg"_L1));
        info.macosSha256 = _cleanHex(mapread::first(entry, {"macosSha256"_L1, "macos_sha256"_L1}));
    }
    return info;
}
