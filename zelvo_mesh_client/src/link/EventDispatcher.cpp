/*
 * Routes text frames of the event stream to handlers by event name. Rows are added once, then
 * dispatch converts its text to UTF-8 and leaves the work to dispatchBytes, which parses, looks up
 * the row, checks the payload's kind and runs the handler. The handler's result is passed back
 * unchanged.
 */
#include "link/EventDispatcher.h"

#include "link/LinkLog.h"

#include "utils/MapReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

using namespace Qt::StringLiterals;

void EventDispatcher::add(QLatin1StringView event, EventPayload payload, Handler handler) {
    Q_ASSERT_X(!_rows.contains(QString(event)), "EventDispatcher::add", "one row per event");
    _rows.insert(QString(event), Row{payload, std::move(handler)});
}

bool EventDispatcher::dispatch(const QString &frame) const { return dispatchBytes(frame.toUtf8()); }

bool EventDispatcher::dispatchBytes(QByteArrayView frame) const {
    try {
        // Any JSON value parses (a bare number too).
        const ParsedJson doc = ParsedJson::parseValue(frame);
        if (!doc.isValid()) {
            // Thrown so that a parse failure and a handler's exception share the one log line
            // below; well-formed frames without a matching row are dropped silently.
            throw std::runtime_error(
                (QStringLiteral("not a JSON value (") + doc.errorString() + u')').toStdString());
        }
        const FieldValue value = doc.root();
        if (!value.isObject()) return false;
        const FieldMap object = value.toObject();
        const QString event = mapread::trimmedTextOf(object, "event"_L1);
        if (event.isEmpty()) return false;
        const auto row = _rows.constFind(event);
        if (row == _rows.constEnd()) return false;
        const Row handler = *row; // a handler may change the rows
        const FieldValue payload = mapread::get(object, "payload"_L1);
        // A missing payload is undefined, not an object, so it stops here too; "any" rows must
        // check for it themselves.
        if (handler.payload == EventPayload::object && !payload.isObject()) return false;
        return handler.handler(payload);
    } catch (const std::exception &e) {
        qCDebug(lcLink).noquote() << QStringLiteral("[ZelvoSatelliteClient] Failed parsing WS message: ") +
                                         QString::fromUtf8(e.what());
        return false;
    }
}
