/*
 * Gives table statuses, table kinds and kitchen stations their French labels, colours and glyphs.
 * Apart from kindLabel, each enum lookup is a switch without a default branch, so a compiler can
 * warn when a new enum value has no case; the return after the switch answers for values outside
 * the enum. The colours take no theme or widget, so they are the same in the light and dark
 * themes.
 */
#include "WaiterTableLooks.h"

namespace WaiterTableLooks {

QString statusLabel(TableStatus status) {
    switch (status) {
    case TableStatus::free:
        return QStringLiteral("Libre");
    case TableStatus::occupied:
        return QStringLiteral("Occupée");
    case TableStatus::kitchenSent:
        return QStringLiteral("En Cuisine");
    case TableStatus::billRequested:
        return QStringLiteral("Addition");
    case TableStatus::paidCleaning:
        return QStringLiteral("À Débarrasser");
    }
    // An unknown status reads as a free table. statusColor falls back to the free colour as well,
    // so the two have to be changed together or label and colour would disagree.
    return QStringLiteral("Libre");
}

QColor statusColor(TableStatus status) {
    switch (status) {
    case TableStatus::free:
        return QColor(0xFF059669);
    case TableStatus::occupied:
        return QColor(0xFFD97706);
    case TableStatus::kitchenSent:
        return QColor(0xFF2563EB);
    case TableStatus::billRequested:
        return QColor(0xFF6D28D9);
    case TableStatus::paidCleaning:
        return QColor(0xFF64748B);
    }
    return QColor(0xFF059669);
}

// Readiness is not one of the statuses handled above, so statusColor never returns this colour;
// the caller has to decide when a ready dish takes precedence over the status.
QColor readyColor() { return QColor(0xFF10B981); }
QColor readyBannerColor() { return QColor(0xFF047857); }

WaiterGlyph kindGlyph(TableKind kind) {
    switch (kind) {
    case TableKind::dining:
        return WaiterGlyph::diningTable;
    case TableKind::billiardPool:
        return WaiterGlyph::poolBall;
    case TableKind::snooker:
        return WaiterGlyph::target;
    case TableKind::consoleVip:
        return WaiterGlyph::controller;
    }
    // An unknown kind gets the dining table's glyph, and kindColor falls back to the dining blue
    // to match.
    return WaiterGlyph::diningTable;
}

QColor kindColor(TableKind kind) {
    switch (kind) {
    case TableKind::dining:
        return QColor(0xFF2563EB);
    case TableKind::billiardPool:
        return QColor(0xFF0F766E);
    case TableKind::snooker:
        return QColor(0xFF047857);
    case TableKind::consoleVip:
        return QColor(0xFF4F46E5);
    }
    return QColor(0xFF2563EB);
}

// The wording belongs to TableKinds, so this label follows any change made there.
QString kindLabel(TableKind kind) { return TableKinds::label(kind); }

QString stationLabel(KitchenStation station) {
    switch (station) {
    case KitchenStation::all:
        return QStringLiteral("Toutes Stations");
    case KitchenStation::hotKitchen:
        return QStringLiteral("Cuisine Chaude");
    case KitchenStation::coldKitchen:
        return QStringLiteral("Garde-Manger / Froid");
    case KitchenStation::bar:
        return QStringLiteral("Bar / Boissons");
    case KitchenStation::pizza:
        return QStringLiteral("Four / Pizza");
    case KitchenStation::grill:
        return QStringLiteral("Grill / Rôtisserie");
    case KitchenStation::dessert:
        return QStringLiteral("Pâtisserie / Desserts");
    }
    // The same text as for all stations, so the label alone does not tell an unknown station from
    // that choice.
    return QStringLiteral("Toutes Stations");
}

} // namespace WaiterTableLooks
