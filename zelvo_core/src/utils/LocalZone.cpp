/*
 * Points the process's TZ variable at the system zone file, then has the C library take up the new
 * setting.
 */
#include "utils/LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace LocalZone {

bool pinSystemZone() {
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ")) return false;
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime"))) return false;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
#else
    return false;
#endif
}

} // namespace LocalZone
