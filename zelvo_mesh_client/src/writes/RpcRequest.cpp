#include "RpcRequest.h"

#include <QByteArray>
#include <QUrl>

namespace PathSegment {

QString encodedId(const QString &id) {
    // QUrl keeps the unreserved characters (letters, digits, - . _ ~); the
    // marks ! * ' ( ) are kept on top of them.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("!*'()")));
}

bool isUsableSegment(const QString &id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

} // namespace PathSegment
