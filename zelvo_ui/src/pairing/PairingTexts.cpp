/*
 * Holds the French wording of the pairing screen as plain functions: each builds its text from its
 * arguments alone, with no state and no order of calls. Some also choose between texts: by count
 * for a scan, by link state for the status, by app type for the title and subtitle.
 */
#include "PairingTexts.h"

namespace pairingtexts {

QString invalidSubmittedPayload() {
    return QStringLiteral("Code de jumelage invalide. Collez le code JSON Zelvo, un lien zelvo://pair ou une "
                          "adresse IP:Port.");
}

QString emptyAddress() {
    return QStringLiteral("Saisissez l'adresse IP locale de la caisse principale (ex. 192.168.1.42).");
}

QString portOutOfRange() { return QStringLiteral("Le port réseau doit être compris entre 1 et 65535."); }

QString codeNotSixDigits() {
    return QStringLiteral("Saisissez les 6 chiffres du code d'appairage affiché sur Zelvo POS.");
}

QString emptyClipboard() { return QStringLiteral("Le presse-papiers est vide."); }

QString unrecognisedPastedPayload() {
    return QStringLiteral(
        "Format de code de jumelage non reconnu. Collez le JSON Zelvo ou une adresse IP:Port.");
}

QString scanRunning() { return QStringLiteral("Analyse du sous-réseau LAN (/24) en cours…"); }

QString scanResult(int found) {
    if (found <= 0) {
        return QStringLiteral("Aucune caisse détectée sur ce sous-réseau. Saisissez son IP ou collez le code "
                              "de jumelage.");
    }
    // Both words take the same ending, so %2 stands twice: 1 gives "1 caisse détectée", 3 gives "3
    // caisses détectées".
    const QString s = found >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("%1 caisse%2 détectée%2 sur le réseau LAN.").arg(QString::number(found), s);
}

// The store name is used for the connected state alone. The switch has no default, so a compiler
// with enum warnings on points to a state added without a label; the empty return covers a value
// outside the listed ones.
QString statusLabel(SatelliteConnectionState state, const QString &storeName) {
    switch (state) {
    case SatelliteConnectionState::disconnected:
        return QStringLiteral("En attente de connexion");
    case SatelliteConnectionState::discovering:
        return QStringLiteral("Recherche des caisses Zelvo POS sur le LAN…");
    case SatelliteConnectionState::authenticating:
        return QStringLiteral("Connexion à la caisse principale…");
    case SatelliteConnectionState::connected:
        return QStringLiteral("Connecté à ") + storeName;
    case SatelliteConnectionState::pairingRequired:
        return QStringLiteral("Code d'appairage requis");
    case SatelliteConnectionState::revoked:
        return QStringLiteral("Terminal révoqué par la caisse");
    }
    return {};
}

QString badgeTitle(const QString &title, SatelliteAppType appType) {
    const QString given = title.trimmed();
    // A title of spaces only counts as not given, since the trimmed copy is both tested and
    // returned.
    if (!given.isEmpty()) return given;
    switch (appType) {
    case SatelliteAppType::kds:
        return QStringLiteral("Zelvo KDS");
    case SatelliteAppType::kiosk:
        return QStringLiteral("Zelvo Kiosk");
    case SatelliteAppType::tv:
    case SatelliteAppType::tvBrowser:
        return QStringLiteral("Zelvo TV");
    case SatelliteAppType::waiter:
        return QStringLiteral("Zelvo Waiter");
    }
    // Reached for a value outside the listed ones: the badge keeps a name, while subtitle then
    // gives an empty text.
    return QStringLiteral("Zelvo Waiter");
}

QString subtitle(const QString &subtitleText, SatelliteAppType appType) {
    const QString given = subtitleText.trimmed();
    if (!given.isEmpty()) return given;
    switch (appType) {
    case SatelliteAppType::kds:
        return QStringLiteral("Écran de préparation cuisine synchronisé sur le réseau local.");
    case SatelliteAppType::kiosk:
        return QStringLiteral("Borne de commande en libre-service reliée à la caisse principale.");
    case SatelliteAppType::tv:
    case SatelliteAppType::tvBrowser:
        return QStringLiteral("Tableau d'appel des commandes en temps réel pour vos clients.");
    case SatelliteAppType::waiter:
        return QStringLiteral("Prise de commande mobile en salle reliée à la caisse principale.");
    }
    return {};
}

// An identifier under 8 characters is kept whole: "ab12" becomes "AB12".
QString shortDeviceId(const QString &deviceId) { return deviceId.left(8).toUpper(); }

QString revokedFallback() {
    return QStringLiteral("Ce terminal n'est plus autorisé par la caisse principale. Réessayez ou choisissez "
                          "une autre caisse.");
}

} // namespace pairingtexts
