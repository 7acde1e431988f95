/*
 * Turns the machine's network addresses into the few /24 prefixes worth scanning. Filtering and
 * ranking work on a plain list, and only machineAddresses() asks the system.
 */
#include "SubnetPrefixes.h"

#include <QNetworkInterface>

namespace subnetprefixes {

QStringList fromAddresses(const QStringList &addresses) {
    QStringList privatePrefixes;
    QStringList otherPrefixes;
    for (const QString &address : addresses) {
        // Splitting at "." leaves IPv6 addresses with fewer than four parts.
        const QStringList parts = address.trimmed().split(u'.');
        if (parts.size() != 4) continue;
        bool firstOk = false;
        bool secondOk = false;
        const int first = parts[0].toInt(&firstOk);
        const int second = parts[1].toInt(&secondOk);
        if (!firstOk || !secondOk) continue;
        if (first == 127 || (first == 169 && second == 254)) continue;

        const QString prefix = parts.mid(0, 3).join(u'.');
        const bool isPrivate =
            first == 10 || (first == 192 && second == 168) || (first == 172 && second >= 16 && second <= 31);
        QStringList &list = isPrivate ? privatePrefixes : otherPrefixes;
        if (!list.contains(prefix)) list << prefix;
    }
    // Cut after the ranking, so that a public prefix met first cannot push out a private one: with
    // one public and two private prefixes, the two private ones remain.
    return (privatePrefixes + otherPrefixes).mid(0, maxPrefixes);
}

QStringList machineAddresses() {
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) addresses << entry.ip().toString();
    }
    return addresses;
}

} // namespace subnetprefixes
