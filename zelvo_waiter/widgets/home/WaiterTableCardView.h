#pragma once

#include "models/floor/BilliardSession.h"
#include "models/floor/RestaurantTable.h"
#include "models/floor/TableAccessDecision.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// What the home screen knows about one table when it draws the grid.
struct WaiterTableCardInput {
    RestaurantTable table;
    QString currencySymbol;
    bool isReady = false;
    // The table's active or paused leisure session, if any.
    std::optional<BilliardSession> billiardSession;
    int unsentCount = 0;
    // None when the table has no open lines.
    std::optional<double> localItemsTotal;
    bool isMine = false;
    TableAccessDecision access;
    bool hasLongPress = false;
};

// Everything a table card draws, as texts and flags. Two equal views draw the
// same pixels (in one theme), so the grid repaints a card only when its view
// changed.
struct WaiterTableCardView {
    enum class Owner { none, locked, billiard, waiter };
    enum class Bottom { amount, hiddenAmount, lockedLabel, openLabel };

    QString id;
    QString name;
    TableKind kind = TableKind::dining;
    TableStatus status = TableStatus::free;
    bool locked = false;
    bool readyLook = false;
    bool mineBorder = false;
    QString seatsText;
    QString minutesText; // empty: no clock on the seats row
    Owner owner = Owner::none;
    QString ownerText;
    bool ownerHighlighted = false;
    bool pillPaused = false;
    QColor pillColor;
    Bottom bottom = Bottom::openLabel;
    QString bottomText;
    QString unsentText;      // empty: no chip
    QString waiterFirstWord; // empty: nothing at the bottom right
    // A leisure session runs: the card changes every second.
    bool clockRunning = false;
    bool hasLongPress = false;

    bool operator==(const WaiterTableCardView &) const = default;

    static WaiterTableCardView from(const WaiterTableCardInput &input, const QDateTime &now);

    // The amount the card shows: open lines plus the running session, else
    // the master's total when above 0, else the session alone.
    static double effectiveTotal(const WaiterTableCardInput &input, const QDateTime &now);
    // The leisure pill's text and background at `now`.
    static QString pillText(const BilliardSession &session, const QDateTime &now);
    static QColor pillBackground(const BilliardSession &session, const QDateTime &now);
    // The owner shown on a locked card.
    static QString lockedOwnerLabel(const WaiterTableCardInput &input);
};
