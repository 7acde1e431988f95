/*
 * Wraps an OpenSSL digest context for hashing in pieces, and compares a result with an expected
 * digest. The constructor starts the digest, addData() feeds it and hexDigest() closes it once.
 * After that, added bytes are ignored and a second hexDigest() gives an empty string.
 */
#include "Sha256Stream.h"

#include <openssl/evp.h>

struct Sha256Stream::Context {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    bool finished = false;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Stream::Sha256Stream()
    : _context(std::make_unique<Context>()) {
    EVP_DigestInit_ex(_context->md, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::addData(QByteArrayView bytes) {
    if (_context->finished || bytes.isEmpty()) return;
    EVP_DigestUpdate(_context->md, bytes.data(), size_t(bytes.size()));
}

QString Sha256Stream::hexDigest() {
    if (_context->finished) return {};
    _context->finished = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(_context->md, digest, &length) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// Only the expected side is normalised; the other must already be lower-case, as hexDigest() gives
// it. An empty expected digest never matches.
bool sha256DigestsMatch(const QString &expected, const QString &actual) {
    const QString wanted = expected.trimmed().toLower();
    if (wanted.isEmpty() || wanted.size() != actual.size()) return false;
    int differences = 0;
    for (qsizetype i = 0; i < wanted.size(); ++i) differences |= wanted.at(i).unicode() ^ actual.at(i).unicode();
    return differences == 0;
}
