/*
 * Masks a secret in log text, first as written, then percent-encoded.
 */
#include "link/LinkRedaction.h"

#include <QUrl>

QString redactedSecret(QString text, const std::optional<QString> &secret) {
    // Replacing an empty text would put the mask between all characters.
    if (!secret || secret->isEmpty()) return text;
    text.replace(*secret, QStringLiteral("***"));
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(*secret)), QStringLiteral("***"));
    return text;
}
