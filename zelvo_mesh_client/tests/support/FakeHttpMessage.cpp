// The value types of the fake master: the logged request, the scripted reply and a route's script.

#include "FakeMaster.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

// ---- FakeRequest ----

bool FakeRequest::hasHeader(const QByteArray &name) const {
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// An absent header and one with an empty value look the same here; `hasHeader` tells them apart.
QByteArray FakeRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// The scheme is matched with its exact case and one space, so "bearer abc" gives an empty token.
// The 7 skipped bytes are the length of "Bearer ".
QString FakeRequest::bearerToken() const {
    const QByteArray value = header("authorization");
    if (!value.startsWith("Bearer ")) return {};
    return QString::fromUtf8(value.mid(7));
}

// Arrays and bodies that do not parse both become an empty object, so a test that must tell them
// apart needs `jsonValue`.
QJsonObject FakeRequest::json() const { return jsonValue().toObject(); }

QJsonValue FakeRequest::jsonValue() const {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    // A bare scalar: Qt's document reader accepts none, so wrap it to read it.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]");
    return wrapped.isArray() ? wrapped.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

// The value is fetched still encoded so that a literal plus ("%2B") stays distinct from a space
// ("+"). Replacing before decoding turns "a+b%2Bc" into "a b+c"; the other order would lose the
// real plus.
QString fakemaster::formValue(const QUrlQuery &query, const QString &key) {
    QString encoded = query.queryItemValue(key, QUrl::FullyEncoded);
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// ---- FakeReply ----

FakeReply FakeReply::json(int status, const QJsonObject &body) {
    return bytes(status, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
}

FakeReply FakeReply::json(int status, const QJsonArray &body) {
    return bytes(status, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json");
}

FakeReply FakeReply::text(int status, const QByteArray &body, const QByteArray &contentType) {
    return bytes(status, body, contentType);
}

// The makers that carry a body or only a status end here. Kind and delay keep their defaults: an
// ordinary answer, sent at once.
FakeReply FakeReply::bytes(int status, const QByteArray &body, const QByteArray &contentType) {
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// The empty content type suppresses that header, but the answer still carries "Content-Length: 0".
FakeReply FakeReply::empty(int status) { return bytes(status, {}, {}); }

FakeReply FakeReply::silence() {
    FakeReply reply;
    reply.kind = Kind::silence;
    return reply;
}

FakeReply FakeReply::drop() {
    FakeReply reply;
    reply.kind = Kind::drop;
    return reply;
}

// The body is deliberately broken JSON, so a client that ignored the short read would still fail
// to parse it.
FakeReply FakeReply::cutOff(int status) {
    FakeReply reply = bytes(status, "{\"partial\":", "application/json");
    reply.kind = Kind::cutOff;
    return reply;
}

FakeReply FakeReply::unfinished(int status, const QByteArray &bodyPart,
                                std::optional<qint64> declaredLength) {
    // The content type is the default of `bytes`, application/octet-stream.
    FakeReply reply = bytes(status, bodyPart);
    reply.kind = Kind::unfinished;
    reply.declaredLength = declaredLength;
    return reply;
}

FakeReply &FakeReply::after(int ms) {
    delayMs = ms;
    return *this;
}

// Appends without replacing, so using the same name twice sends the header twice.
FakeReply &FakeReply::withHeader(const QByteArray &name, const QByteArray &value) {
    headers.append({name, value});
    return *this;
}

// ---- FakeRoute ----

FakeRoute &FakeRoute::json(int status, const QJsonObject &body) {
    return reply(FakeReply::json(status, body));
}

FakeRoute &FakeRoute::json(int status, const QJsonArray &body) {
    return reply(FakeReply::json(status, body));
}

FakeRoute &FakeRoute::text(int status, const QByteArray &body, const QByteArray &contentType) {
    return reply(FakeReply::text(status, body, contentType));
}

FakeRoute &FakeRoute::bytes(int status, const QByteArray &body, const QByteArray &contentType) {
    return reply(FakeReply::bytes(status, body, contentType));
}

FakeRoute &FakeRoute::empty(int status) { return reply(FakeReply::empty(status)); }

FakeRoute &FakeRoute::silence() { return reply(FakeReply::silence()); }

FakeRoute &FakeRoute::drop() { return reply(FakeReply::drop()); }

FakeRoute &FakeRoute::cutOff(int status) { return reply(FakeReply::cutOff(status)); }

FakeRoute &FakeRoute::unfinished(int status, const QByteArray &bodyPart,
                                 std::optional<qint64> declaredLength) {
    return reply(FakeReply::unfinished(status, bodyPart, declaredLength));
}

FakeRoute &FakeRoute::reply(const FakeReply &reply) { return append(Step{reply, {}, 1}); }

// The default reply stored beside the handler is not sent. It carries the delay and the headers
// set through `delay` and `header`, which `take` merges into what the handler returns.
FakeRoute &FakeRoute::handle(FakeHandler handler) { return append(Step{FakeReply{}, std::move(handler), 1}); }

// Only remembered here; `append` moves it into the next step and clears it, so it covers one step.
FakeRoute &FakeRoute::delay(int ms) {
    _pendingDelayMs = ms;
    return *this;
}

// Without a step there is nothing to attach to, and the call has no effect.
FakeRoute &FakeRoute::header(const QByteArray &name, const QByteArray &value) {
    if (!_steps.empty()) _steps.back().reply.headers.append({name, value});
    return *this;
}

// Counts below 1 become 1. On the final step the count has no effect while no other step follows.
FakeRoute &FakeRoute::times(int count) {
    if (!_steps.empty()) _steps.back().remaining = std::max(1, count);
    return *this;
}

FakeRoute &FakeRoute::append(Step step) {
    // A pending delay replaces the one already in the reply, even when it is 0; -1 means that none
    // is pending. So `.delay(0).reply(r.after(50))` answers at once.
    if (_pendingDelayMs >= 0) {
        step.reply.delayMs = _pendingDelayMs;
        _pendingDelayMs = -1;
    }
    _steps.push_back(std::move(step));
    return *this;
}

// Counts the hit, picks the current step and advances the script. A route without steps answers an
// empty 404.
FakeReply FakeRoute::take(const FakeRequest &request) {
    ++_hits;
    if (_steps.empty()) return FakeReply::empty(404);
    // Copy the step before it may be popped: its handler runs below.
    const Step step = _steps.front();
    // With `.json(500, e).times(2).json(200, ok)` the first call lowers the count from 2 to 1, the
    // second brings it to 0 and erases the step, and the third gets 200. The size test comes
    // first, so a lone step is neither counted down nor erased; a step appended later takes over
    // only after the earlier one has used its remaining count.
    if (_steps.size() > 1 && --_steps.front().remaining <= 0) _steps.erase(_steps.begin());
    if (!step.handler) return step.reply;
    FakeReply reply = step.handler(request);
    // The handler's own positive delay wins over the step's; headers from both are sent, the
    // handler's first.
    if (reply.delayMs <= 0) reply.delayMs = step.reply.delayMs;
    reply.headers += step.reply.headers;
    return reply;
}
