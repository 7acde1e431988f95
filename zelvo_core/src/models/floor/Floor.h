#pragma once

#include "utils/FieldValue.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A dining room of the floor plan with its drawing grid. Read from the
// master's maps; the terminal never writes a floor back.
class Floor {
public:
    struct Args {
        QString id{};
        QString name = QStringLiteral("Salle");
        qint64 orderIndex = 0;
        double gridWidth = 1200;
        double gridHeight = 800;
        std::optional<QString> colorHex{};
        bool isActive = true;

        bool operator==(const Args &) const = default;
    };

    Floor() = default;
    explicit Floor(Args args)
        : _fields(std::move(args)) {}

    // Throws MapReadError when a number field holds another kind, or when
    // is_active is anything but an integer.
    static Floor fromMap(const QJsonObject &m) { return fromFields(m); }
    // The one reader, over either reader's view of the map.
    static Floor fromFields(const FieldMap &m);

    const QString &id() const { return _fields.id; }
    const QString &name() const { return _fields.name; }
    // Floors are listed in ascending order of it.
    qint64 orderIndex() const { return _fields.orderIndex; }
    double gridWidth() const { return _fields.gridWidth; }
    double gridHeight() const { return _fields.gridHeight; }
    const std::optional<QString> &colorHex() const { return _fields.colorHex; }
    bool isActive() const { return _fields.isActive; }

    const Args &fields() const { return _fields; }
    friend bool operator==(const Floor &, const Floor &) = default;

private:
    Args _fields;
};
