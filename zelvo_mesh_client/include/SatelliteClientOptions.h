#pragma once

#include "LinkTimings.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LinkRecovery;
class DiscoveryHook;
class MediaCache;
class OutboxHook;
class SecureStore;

// The seams of ZelvoSatelliteClient for tests and the app; all defaulted.
struct SatelliteClientOptions {
    // Preference file (INI); empty: the application's default settings.
    QString settingsFile;
    // Secure credential store; none: the platform keychain (service "zelvo_waiter").
    std::shared_ptr<SecureStore> secureStore;
    // The parts another part waits for; none: the client's own (announcement
    // listener, reconnect loop with failover and refresh, offline outbox, media
    // cache).
    std::shared_ptr<DiscoveryHook> discovery;
    std::shared_ptr<LinkRecovery> recovery;
    std::shared_ptr<OutboxHook> outbox;
    std::shared_ptr<MediaCache> mediaCache;
    // Master announcements: UDP port and bind address.
    quint16 udpPort = 8090;
    QHostAddress udpBindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // The machine's addresses, interface by interface (subnet scan); none:
    // the addresses of QNetworkInterface::allInterfaces().
    std::function<QStringList()> localAddresses;
    // Port of the health probe of the subnet scan.
    quint16 healthProbePort = 8089;
    // The /24 prefixes the subnet scan walks ("127.0.0" in tests), used as
    // given; none: those of localAddresses.
    std::function<QStringList()> subnetPrefixes;
    LinkTimings timings;
    // Folder of the media cache; empty: "zelvo_media_cache" in the
    // application data folder.
    QString mediaCacheFolder;
};
