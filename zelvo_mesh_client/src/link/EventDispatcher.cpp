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

bool EventDispatcher::dispatch(const QString &frame) const {
    try {
        // Wrapped in a list so that any JSON value parses (a bare number too).
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson('[' + frame.toUtf8() + ']', &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
            throw std::runtime_error(
                (QStringLiteral("not a JSON value (") + error.errorString() + u')').toStdString());
        }
        const QJsonValue value = doc.array().at(0);
        if (!value.isObject()) return false;
        const QJsonObject object = value.toObject();
        const QString event = mapread::trimmedTextOf(object, "event"_L1);
        if (event.isEmpty()) return false;
        const auto row = _rows.constFind(event);
        if (row == _rows.constEnd()) return false;
        const Row handler = *row; // a handler may change the rows
        const QJsonValue payload = mapread::get(object, "payload"_L1);
        if (handler.payload == EventPayload::object && !payload.isObject()) return false;
        return handler.handler(payload);
    } catch (const std::exception &e) {
        qCDebug(lcLink).noquote() << QStringLiteral("[ZelvoSatelliteClient] Failed parsing WS message: ") +
                                         QString::fromUtf8(e.what());
        return false;
    }
}
