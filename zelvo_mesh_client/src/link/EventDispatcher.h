#pragma once

#include "utils/FieldValue.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <functional>

// How a row takes an event's payload: "object" rows take only a JSON object
// (any other payload drops the event without a handler or a notification);
// "any" rows get the payload as it came (undefined when absent).
enum class EventPayload { object, any };

// The rows of the event stream by exact event name, and the reading of one
// text frame: a JSON object with an "event" name and an optional "payload".
class EventDispatcher {
public:
    // Gives whether the screens are to be notified once it is done.
    // The payload is a view into the frame: it lives while the handler runs.
    using Handler = std::function<bool(const FieldValue &payload)>;

    // One row per event name.
    void add(QLatin1StringView event, EventPayload payload, Handler handler);
    bool contains(const QString &event) const { return _rows.contains(event); }

    // Handles one frame; true when its handler asks for a notification. A
    // frame that is not JSON, or whose handler throws, is logged and asks for
    // none; so does a frame that is no object, names no known event (the
    // trimmed name, exactly), or carries the wrong kind of payload.
    bool dispatch(const QString &frame) const;
    // The same frame as its UTF-8 bytes, read without a whole Qt parse.
    bool dispatchBytes(QByteArrayView frame) const;

private:
    struct Row {
        EventPayload payload = EventPayload::object;
        Handler handler;
    };
    QHash<QString, Row> _rows;
};
