#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// SHA-256 over bytes given piece by piece, as a download receives them, with
// libcrypto's implementation (several times the speed of Qt 6.4's, so a
// large archive is hashed in small slices that never hold the screen).
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    void addData(QByteArrayView bytes);
    // The digest of everything added, lower-case hexadecimal. Ends the stream.
    QString hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

// Compares a digest the manifest gave (blanks around it and capitals allowed)
// with a computed one, over their whole length whatever differs first.
bool sha256DigestsMatch(const QString &expected, const QString &actual);
