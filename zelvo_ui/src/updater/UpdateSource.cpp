/*
 * Decides which addresses the updater may fetch from, and derives a flat file name for the
 * archive. isAllowed() accepts https at once and lets plain http through only after every origin
 * test has passed. Both work on the address alone, without any network lookup.
 */
#include "UpdateSource.h"

#include <QHostAddress>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxSegment = 80;

// An address of this machine or of the local network: loopback, the private
// IPv4 ranges, link-local, IPv6 unique local.
bool isLocalNetworkHost(const QString &host) {
    // Only literal IP addresses parse; a host name gives a null address and counts as not local.
    const QHostAddress address(host);
    if (address.isNull()) return false;
    if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast()) return true;
    for (const auto &[network, bits] : {std::pair{"10.0.0.0", 8}, {"172.16.0.0", 12}, {"192.168.0.0", 16}}) {
        if (address.isInSubnet(QHostAddress(QLatin1StringView(network)), bits)) return true;
    }
    return false;
}

bool isSafeNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

} // namespace

namespace UpdateSource {

bool isAllowed(const QUrl &url, const std::optional<QUrl> &masterOrigin) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https"_L1) return true;
    if (scheme != "http"_L1 || !masterOrigin || !masterOrigin->isValid()) return false;
    if (masterOrigin->scheme().toLower() != "http"_L1) return false;
    if (url.host().compare(masterOrigin->host(), Qt::CaseInsensitive) != 0) return false;
    // The default makes an address without a port equal to one that spells out :80.
    if (url.port(80) != masterOrigin->port(80)) return false;
    return isLocalNetworkHost(url.host());
}

// For "waiter" at 1700, a last segment "Zelvo Waiter.zip" gives
// "zelvo_waiter_update_1700_Zelvo_Waiter.zip".
QString archiveFileName(const QUrl &url, const QString &appId, qint64 nowMillis) {
    QString segment;
    for (const QChar c : url.fileName(QUrl::FullyDecoded)) segment.append(isSafeNameChar(c) ? c : u'_');
    while (segment.startsWith(u'.')) segment.remove(0, 1);
    // Cutting from the left keeps the file extension.
    if (segment.size() > kMaxSegment) segment = segment.right(kMaxSegment);
    if (segment.isEmpty()) segment = QStringLiteral("update.zip");
    return "zelvo_"_L1 + appId + "_update_"_L1 + QString::number(nowMillis) + u'_' + segment;
}

} // namespace UpdateSource
