#pragma once

#include "utils/FieldValue.h"

#include "models/catalogue/ComboSlot.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A set menu sold at one tax-included price and made of slots, each one
// choice of product. Defined by the master; the terminal only reads it.
class ComboMenu {
public:
    // An empty map: no id or name, "Menus & Formules", price 0, VAT 10, no
    // slots, on sale.
    ComboMenu() = default;

    // Throws MapReadError when price_ttc or vat_rate is not a number, or when
    // a slot of the slots list fails to read. A broken slots_json text only
    // leaves the menu without slots.
    static ComboMenu fromMap(const QJsonObject &map) { return fromFields(map); }
    // The one reader, over either reader's view of the map.
    static ComboMenu fromFields(const FieldMap &map);

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const QString &category() const { return _category; }
    double priceTtc() const { return _priceTtc; }
    // Per cent.
    double vatRate() const { return _vatRate; }
    const std::optional<QString> &imagePath() const { return _imagePath; }
    // Named so because Qt reserves the word slots as a macro.
    const QList<ComboSlot> &comboSlots() const { return _comboSlots; }
    bool isActive() const { return _isActive; }

    friend bool operator==(const ComboMenu &, const ComboMenu &) = default;

private:
    QString _id;
    QString _name;
    QString _category = QStringLiteral("Menus & Formules");
    double _priceTtc = 0;
    double _vatRate = 10;
    std::optional<QString> _imagePath;
    QList<ComboSlot> _comboSlots;
    bool _isActive = true;
};
