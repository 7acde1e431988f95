#pragma once

#include "ZelvoOverlay.h"

#include "models/floor/RestaurantTable.h"

#include <QCoro/QCoroTask>

#include <optional>

class QGridLayout;
class QLabel;
class ZelvoButton;
class ZelvoOverlayHost;
class WaiterGlyphButton;

// How many guests sit at a table: tiles 1 to 8 (`covers_tile_<n>`), a
// stepper for large groups (`covers_minus_btn`, `covers_plus_btn`, 1 .. 30)
// and "Ouvrir la table · <n> couverts" (`covers_confirm_open_btn`). Ends with
// the count; any dismissal ends with none and the caller sends nothing.
class CoversPickerSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    static constexpr int minCovers = 1;
    static constexpr int maxCovers = 30;

    // `screen` is the size of the window the sheet opens over (compact below
    // 480 high; one row of tiles when also at least 560 wide).
    CoversPickerSheet(const RestaurantTable &table, QSize screen, QWidget *parent = nullptr);

    // Opens the sheet over `host` and waits for it.
    static QCoro::Task<std::optional<int>> show(ZelvoOverlayHost *host, RestaurantTable table);

    // The seats within 1 .. 8: where the count starts (never the current covers).
    static int initialCovers(qint64 seats);
    static QString confirmLabel(int covers);

    int selectedCovers() const { return _selectedCovers; }
    bool isSingleRow() const { return _singleRow; }
    // The one way the count changes: the tap cue, then the count within 1 .. 30.
    void _select(int covers);

protected:
    bool event(QEvent *event) override;

private:
    void _restyle();

    RestaurantTable _table;
    int _selectedCovers = 1;
    bool _compact = false;
    bool _singleRow = false;
    QList<ZelvoButton *> _tiles;
    QLabel *_chip = nullptr;
    QLabel *_count = nullptr;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    QLabel *_groupLabel = nullptr;
    WaiterGlyphButton *_minus = nullptr;
    WaiterGlyphButton *_plus = nullptr;
    WaiterGlyphButton *_confirm = nullptr;
    QWidget *_kindTile = nullptr;
};
