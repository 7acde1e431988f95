/*
 * Keeps a hash of cards by table id in step with the inputs it is given and places the cards in
 * cells computed from its width. setCards() creates, reuses and removes cards, records which have
 * a running clock or the ready look, and lays out again only when the order of ids changed;
 * updateCard() and refreshClocks() change views without moving anything. The pulse timer depends
 * on the ready set, so a change to that set has to be followed by _updatePulse(). The height
 * needed for all rows is published as the widget's minimum height.
 */
#include "WaiterTableGrid.h"

#include "widgets/home/WaiterTableCard.h"

#include <QResizeEvent>
#include <QTimer>

#include <cmath>

WaiterTableGrid::WaiterTableGrid(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_table_grid"));
    _pulse = new QTimer(this);
    // 25 ticks a second; _updatePulse() decides when the timer starts and stops.
    _pulse->setInterval(40);
    connect(_pulse, &QTimer::timeout, this, &WaiterTableGrid::_onPulse);
}

int WaiterTableGrid::columnsFor(int width) {
    if (width >= 980) return 4;
    if (width >= 620) return 3;
    return 2;
}

double WaiterTableGrid::tileHeightFor(double textScale) {
    // A scale of 1.5 gives 204 + 24 = 228; anything above 1.8 stays at 242.4.
    const double s = std::clamp(textScale, 1.0, 1.8);
    return 204 + 48 * (s - 1);
}

int WaiterTableGrid::contentHeightFor(int width, int count) const {
    if (count <= 0) return 0;
    const int columns = columnsFor(width);
    // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    const double tile = tileHeightFor(_textScale);
    // For 7 cards at width 700 and scale 1, not compact: 4 + 3 * 204 + 2 * 10 + 20 = 656.
    return int(std::ceil(topMargin + rows * tile + (rows - 1) * gap + (_compact ? 16 : 20)));
}

void WaiterTableGrid::setTextScale(double scale) {
    if (qFuzzyCompare(scale, _textScale)) return;
    _textScale = scale;
    _layoutCards();
}

void WaiterTableGrid::setCompactLayout(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    _layoutCards();
}

void WaiterTableGrid::setAnimationsEnabled(bool enabled) {
    if (enabled == _animationsEnabled) return;
    _animationsEnabled = enabled;
    _updatePulse();
}

bool WaiterTableGrid::isPulsing() const { return _pulse->isActive(); }

int WaiterTableGrid::setCards(const QList<WaiterTableCardInput> &inputs, const QDateTime &now) {
    QStringList order;
    order.reserve(inputs.size());
    QSet<QString> seen;
    int changed = 0;
    // Both are refilled from the inputs below, so tables that left or lost the state drop out by
    // themselves.
    _running.clear();
    _ready.clear();
    for (const WaiterTableCardInput &input : inputs) {
        const QString &id = input.table.id();
        if (seen.contains(id)) continue; // one card per id; the first one wins
        seen.insert(id);
        order << id;
        WaiterTableCard *card = _cards.value(id);
        if (!card) {
            // The new id changes the order, so _layoutCards() runs below, gives the card its
            // geometry and shows it.
            card = new WaiterTableCard(this);
            connect(card, &WaiterTableCard::tapped, this, &WaiterTableGrid::tableTapped);
            connect(card, &WaiterTableCard::longPressed, this, &WaiterTableGrid::tableLongPressed);
            _cards.insert(id, card);
        }
        const WaiterTableCardView view = WaiterTableCardView::from(input, now);
        if (card->setView(view)) ++changed;
        // The whole input is kept, so refreshClocks() can build the view again for a later `now`.
        if (view.clockRunning) _running.insert(id, input);
        if (view.readyLook) _ready.insert(id);
    }
    // Cards whose table left the grid: hidden now, deleted on a later turn.
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        WaiterTableCard *card = it.value();
        // Disconnected first, so nothing the card sends before its deferred deletion is passed on.
        // Deferring also lets a card whose own signal led here finish its handler.
        card->disconnect(this);
        card->hide();
        card->deleteLater();
        it = _cards.erase(it);
    }
    if (order != _order) {
        _order = order;
        _layoutCards();
    }
    _updatePulse();
    return changed;
}

bool WaiterTableGrid::updateCard(const WaiterTableCardInput &input, const QDateTime &now) {
    const QString &id = input.table.id();
    WaiterTableCard *card = _cards.value(id);
    if (!card) return false;
    const WaiterTableCardView view = WaiterTableCardView::from(input, now);
    const bool changed = card->setView(view);
    // Both sets must follow the new view in both directions, as they are not rebuilt here.
    if (view.clockRunning) {
        _running.insert(id, input);
    } else {
        _running.remove(id);
    }
    if (view.readyLook) {
        _ready.insert(id);
    } else {
        _ready.remove(id);
    }
    _updatePulse();
    return changed;
}

int WaiterTableGrid::refreshClocks(const QDateTime &now) {
    int changed = 0;
    // Only `now` differs from the last refresh: the inputs are the stored ones, and neither
    // _running nor _ready changes during the loop.
    for (auto it = _running.cbegin(); it != _running.cend(); ++it) {
        if (WaiterTableCard *card = _cards.value(it.key())) {
            if (card->setView(WaiterTableCardView::from(it.value(), now))) ++changed;
        }
    }
    return changed;
}

void WaiterTableGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Columns and cells depend on the width alone. The layout sets the minimum height, and a
    // height-only resize that follows must not start another one.
    if (event->size().width() != _laidOutWidth) _layoutCards();
}

void WaiterTableGrid::_layoutCards() {
    const int w = width();
    _laidOutWidth = w;
    const int columns = columnsFor(w);
    const double tile = tileHeightFor(_textScale);
    const double cellWidth = std::max(0.0, (w - 2.0 * horizontalMargin - (columns - 1) * gap) / columns);
    for (int i = 0; i < _order.size(); ++i) {
        WaiterTableCard *card = _cards.value(_order.at(i));
        if (!card) continue;
        const int row = i / columns;
        const int column = i % columns;
        const int x = int(std::round(horizontalMargin + column * (cellWidth + gap)));
        const int y = int(std::round(topMargin + row * (tile + gap)));
        // Both edges are rounded, not the width, so errors do not add up across the row: at width
        // 700 the cards span 14 to 231, 241 to 459 and 469 to 686.
        const int right = int(std::round(horizontalMargin + column * (cellWidth + gap) + cellWidth));
        card->setGeometry(x, y, right - x, int(std::round(tile)));
        if (!card->isVisible()) card->show();
    }
    const int wanted = contentHeightFor(w, int(_order.size()));
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

void WaiterTableGrid::_updatePulse() {
    const bool wanted = _animationsEnabled && !_ready.isEmpty();
    if (wanted && !_pulse->isActive()) {
        // Restarted with the timer, so a pulse begins at its faintest, 0.86.
        _pulseClock.start();
        _pulse->start();
    } else if (!wanted && _pulse->isActive()) {
        _pulse->stop();
    }
    // Cards still in the ready set here mean animations are off; without this they would keep the
    // opacity of the last tick.
    if (!wanted) {
        for (const QString &id : std::as_const(_ready)) {
            if (WaiterTableCard *card = _cards.value(id)) card->setPulseOpacity(1.0);
        }
    }
}

void WaiterTableGrid::_onPulse() {
    const qint64 period = 2 * pulseHalfPeriodMillis;
    // The phase runs from 0 to 2 over 2200 ms and is folded into a triangle: 550 ms and 1650 ms
    // both give 0.93. It comes from the clock, so late ticks do not slow the pulse.
    const double phase = double(_pulseClock.elapsed() % period) / pulseHalfPeriodMillis;
    const double v = phase <= 1 ? phase : 2 - phase;
    const qreal opacity = 0.86 + 0.14 * v;
    for (const QString &id : std::as_const(_ready)) {
        if (WaiterTableCard *card = _cards.value(id)) card->setPulseOpacity(opacity);
    }
}
