/*
 * Shows a button whose press only asks the session to flip the theme mode. The button does not
 * restyle itself on the click: it waits for the theme change event, and _restyle then reads the
 * theme that is really active. A theme change from elsewhere therefore updates it too.
 */
#include "WaiterThemeToggle.h"

#include "state/WaiterSessionController.h"
#include "theme/WaiterPalette.h"

WaiterThemeToggle::WaiterThemeToggle(WaiterSessionController *session, QWidget *parent)
    : ZelvoButton(QString(), parent)
    , _session(session) {
    setObjectName(QStringLiteral("waiter_theme_toggle_btn"));
    setIconOnly(true);
    setCornerRadius(12);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Without a session the button still shows the current theme, but a press does nothing.
        if (_session) _session->toggleThemeMode();
    });
    // Sets the first look, since no theme change event has arrived yet.
    _restyle();
}

bool WaiterThemeToggle::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoButton::event(event);
}

void WaiterThemeToggle::_restyle() {
    // Icon and label announce the mode a press leads to, not the current one: the dark theme shows
    // the light-mode icon.
    const bool dark = ZelvoPalette::isDark(this);
    setZelvoIcon(dark ? ZelvoIcon::lightMode : ZelvoIcon::darkMode, 22);
    const QString label = dark ? QStringLiteral("Mode Jour (Terrasse)") : QStringLiteral("Mode Nuit (Salle)");
    setToolTip(label);
    setAccessibleName(label);
    // The colours are stored in the button, so they are fetched again on each theme change.
    setColors(WaiterPalette::iconButton(this));
}
