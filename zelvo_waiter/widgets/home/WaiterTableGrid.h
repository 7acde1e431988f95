#pragma once

#include "widgets/home/WaiterTableCardView.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QTimer;
class WaiterTableCard;

// The floor grid: one paint-only card per table id, reused from refresh to
// refresh and laid out in fixed cells (2, 3 or 4 columns by width, one tile
// height for all). A refresh hands in the inputs of the tables to show; each
// card gets its new view and repaints only when that view changed. Cards of
// tables that left the grid are hidden at once and deleted on a later turn.
//
// One pulse timer drives the ready band of every ready card; it runs only
// while a card shows one.
class WaiterTableGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalMargin = 14;
    static constexpr int topMargin = 4;
    static constexpr int gap = 10;
    static constexpr int pulseHalfPeriodMillis = 1100;

    explicit WaiterTableGrid(QWidget *parent = nullptr);

    // 4 from a width of 980, 3 from 620, else 2 (margins included).
    static int columnsFor(int width);
    // 204 at a text scale of 1, 48 more per unit of scale, scale within 1 .. 1.8.
    static double tileHeightFor(double textScale);
    // The grid's height for a width and a number of tables.
    int contentHeightFor(int width, int count) const;

    void setTextScale(double scale);
    void setCompactLayout(bool compact);
    // Off: ready bands are static at full opacity.
    void setAnimationsEnabled(bool enabled);
    bool animationsEnabled() const { return _animationsEnabled; }

    // Shows these tables in this order. Returns how many cards got a new view
    // (and were repainted).
    int setCards(const QList<WaiterTableCardInput> &inputs, const QDateTime &now);
    // Gives the card of an input's table its new view, the other cards and the
    // order staying as they are; true when it was repainted. Nothing for a
    // table that has no card.
    bool updateCard(const WaiterTableCardInput &input, const QDateTime &now);
    // Recomputes only the cards with a running leisure clock; returns how many changed.
    int refreshClocks(const QDateTime &now);
    bool hasRunningClock() const { return !_running.isEmpty(); }

    WaiterTableCard *cardFor(const QString &tableId) const { return _cards.value(tableId); }
    QStringList order() const { return _order; }
    bool isPulsing() const;

signals:
    void tableTapped(const QString &tableId);
    void tableLongPressed(const QString &tableId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layoutCards();
    void _updatePulse();
    void _onPulse();

    QHash<QString, WaiterTableCard *> _cards;
    QStringList _order;
    // Inputs of the cards whose clock runs, for the 1 s tick.
    QHash<QString, WaiterTableCardInput> _running;
    QSet<QString> _ready;
    double _textScale = 1.0;
    bool _compact = false;
    bool _animationsEnabled = true;
    QTimer *_pulse = nullptr;
    QElapsedTimer _pulseClock;
    int _laidOutWidth = -1;
};
