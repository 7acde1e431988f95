/*
 * Translates between the terminal kinds and the texts that stand for them. Reading is lenient and
 * maps several aliases onto one kind, while writing gives a single code for each kind. Every code
 * that is written is also in the reading table, so a kind survives being written and read back.
 */
#include "models/link/SatelliteAppType.h"

#include "utils/EnumText.h"
#include "utils/MapReader.h"

namespace SatelliteAppTypes {

// The text is lower-cased before the comparison, so the table keys have to be lower case to match.
// For example, " Smart_TV " gives tvBrowser, which code() then writes as "tv_browser".
SatelliteAppType fromCode(const std::optional<QString> &text) {
    return mapread::enumFromText<SatelliteAppType>(text, true,
                                                   {{"kds", SatelliteAppType::kds},
                                                    {"kdscuisine", SatelliteAppType::kds},
                                                    {"cuisine", SatelliteAppType::kds},
                                                    {"kiosk", SatelliteAppType::kiosk},
                                                    {"kioskclient", SatelliteAppType::kiosk},
                                                    {"borne", SatelliteAppType::kiosk},
                                                    {"tv", SatelliteAppType::tv},
                                                    {"ordercallingscreen", SatelliteAppType::tv},
                                                    {"calling", SatelliteAppType::tv},
                                                    {"tv_browser", SatelliteAppType::tvBrowser},
                                                    {"smart_tv", SatelliteAppType::tvBrowser},
                                                    {"web_tv", SatelliteAppType::tvBrowser},
                                                    {"waiter", SatelliteAppType::waiter},
                                                    {"waitertablet", SatelliteAppType::waiter},
                                                    {"serveur", SatelliteAppType::waiter}},
                                                   SatelliteAppType::kds);
}

QString code(SatelliteAppType t) {
    // There is no default branch, so a compiler can warn when a new kind is added without a code.
    switch (t) {
    case SatelliteAppType::kds:
        return QStringLiteral("kds");
    case SatelliteAppType::kiosk:
        return QStringLiteral("kiosk");
    case SatelliteAppType::tv:
        return QStringLiteral("tv");
    case SatelliteAppType::tvBrowser:
        return QStringLiteral("tv_browser");
    case SatelliteAppType::waiter:
        return QStringLiteral("waiter");
    }
    // Reached just for a value outside the enumeration; it gives the same kind that fromCode()
    // falls back to.
    return QStringLiteral("kds");
}

// Not a substitute for code(): "tvBrowser" lower-cased is not in the table of fromCode() and would
// be read back as kds.
QString name(SatelliteAppType t) { return enumtext::name(t); }

QString logText(SatelliteAppType t) { return enumtext::logText(t); }

} // namespace SatelliteAppTypes
