#pragma once

#include "ZelvoOverlay.h"

class WaiterCheckPanel;
struct CheckPanelView;

// The phone layout's note: the check panel in a bottom sheet, redrawn by the
// order screen whenever the note changes while it is open.
class WaiterPhoneCheckSheet : public ZelvoOverlay {
    Q_OBJECT
public:
    // `heightFraction`: the most of the window's height the sheet takes.
    explicit WaiterPhoneCheckSheet(qreal heightFraction, QWidget *parent = nullptr);

    WaiterCheckPanel *panel() const { return _panel; }
    void setView(const CheckPanelView &view);
    // As tall as the sheet may be: the note's lines scroll inside the panel,
    // between its header and its footer.
    QSize sizeHint() const override { return {360, 100000}; }

private:
    WaiterCheckPanel *_panel = nullptr;
};
