#pragma once

#include <QStringList>

// The /24 prefixes ("192.168.1") the subnet scan walks.
namespace subnetprefixes {

// From the machine's addresses, interface by interface and in order: IPv4
// only, without loopback (127.x) and link-local (169.254.x) addresses; private
// prefixes (10.x, 172.16-31.x, 192.168.x) first, then the others, each once;
// at most maxPrefixes.
QStringList fromAddresses(const QStringList &addresses);

// The addresses of QNetworkInterface::allInterfaces(), interface by interface.
QStringList machineAddresses();

constexpr int maxPrefixes = 2;

} // namespace subnetprefixes
