#pragma once

#include "ZelvoButton.h"

class WaiterSessionController;

// The headers' theme toggle (44 x 44, key `waiter_theme_toggle_btn`): a moon
// with "Mode Nuit (Salle)" in the light theme, a sun with "Mode Jour
// (Terrasse)" in the dark one; a press flips the session's theme mode.
class WaiterThemeToggle : public ZelvoButton {
    Q_OBJECT
public:
    explicit WaiterThemeToggle(WaiterSessionController *session, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void _restyle();
    WaiterSessionController *_session;
};
