#pragma once

// A large synthetic restaurant, as the master would send it: the snapshot and
// the pushed events that patch it. JSON only, so that the figures measure the
// client's appliers and not the generator.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>

namespace zelvobench {

struct RestaurantShape {
    int floors = 6;
    int tables = 300;
    int products = 2000;
    int categories = 40;
    int modifierGroups = 150;
    int optionsPerGroup = 5;
    int kitchenTickets = 400;
    int linesPerTicket = 3;
    int openTabs = 120;
    int linesPerTab = 25;
    int billiardSessions = 12;
    int comboMenus = 12;
    int pricingRules = 10;
    int mediaAssets = 60;

    // The same restaurant with every count of records times the factor (the
    // lines of a tab, a ticket or a group stay as they are).
    RestaurantShape scaledBy(int factor) const {
        RestaurantShape s = *this;
        for (int *n : {&s.floors, &s.tables, &s.products, &s.categories, &s.modifierGroups, &s.kitchenTickets,
                       &s.openTabs, &s.billiardSessions, &s.comboMenus, &s.pricingRules, &s.mediaAssets})
            *n *= factor;
        return s;
    }
};

// The whole snapshot object, deterministic for a given shape.
QJsonObject makeSnapshot(const RestaurantShape &shape = {});
QByteArray snapshotBytes(const RestaurantShape &shape = {});

// Ids as the generator writes them, so that events can name known records.
QString tableId(int index);
QString ticketId(int index);

// One event stream message each ("event" and "payload"), as compact JSON.
// TABLE_UPDATED with a `table` object for a known table.
QByteArray tableUpdatedMessage(const RestaurantShape &shape, int tableIndex, int revision);
// OPEN_TAB_UPDATED for the table of an open tab, with the shape's line count.
QByteArray openTabUpdatedMessage(const RestaurantShape &shape, int tabIndex, int revision);
// KITCHEN_ORDER_BUMPED, status form: a whole ticket moved to a status.
QByteArray kitchenBumpMessage(int ticketIndex, const QString &status);
// KITCHEN_ORDER_NEW with a whole ticket for a known id.
QByteArray kitchenOrderNewMessage(const RestaurantShape &shape, int ticketIndex, int revision);

} // namespace zelvobench
