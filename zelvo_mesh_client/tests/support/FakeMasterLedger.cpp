// The fake master's ledger of writes applied once per idempotency key.
#include "FakeMaster.h"

namespace {
// A header that is missing or blank gives way to the body's key. A body key that is not a string
// reads as empty, which means no key.
QString keyOf(const FakeRequest &request) {
    const QByteArray header = request.header("X-Idempotency-Key").trimmed();
    if (!header.isEmpty()) return QString::fromUtf8(header);
    return request.json().value(QStringLiteral("idempotency_key")).toString().trimmed();
}
} // namespace

FakeHandler FakeMaster::applyOncePerKey(LedgerAnswer answer) {
    // The handler may outlive the fake master; the guarded pointer then turns null, and the
    // request is answered as applied with nothing recorded.
    QPointer<FakeMaster> self(this);
    return [self, answer](const FakeRequest &request) {
        bool applied = true;
        if (self) {
            const QString key = keyOf(request);
            if (!key.isEmpty()) {
                // A new key sent three times ends with 3 received, 1 applied and 2 more repeats.
                ++self->_receivedByKey[key];
                applied = self->_appliedByKey.value(key) == 0;
                if (applied) {
                    ++self->_appliedByKey[key];
                } else {
                    ++self->_repeatedKeys;
                }
            }
            // Requests without a key are recorded every time.
            if (applied) self->_appliedWrites.append(request);
        }
        if (answer) return answer(request, applied);
        return FakeReply::json(200, QJsonObject{{QStringLiteral("success"), true}});
    };
}

QList<FakeRequest> FakeMaster::appliedWritesTo(const QString &path) const {
    QList<FakeRequest> out;
    for (const FakeRequest &request : _appliedWrites) {
        if (request.path == path) out.append(request);
    }
    return out;
}
