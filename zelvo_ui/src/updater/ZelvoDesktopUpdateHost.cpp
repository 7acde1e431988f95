/*
 * Keeps the update pill in step with the updater: its changed signal leads to _rebuild, which
 * fills the pill from the held offer and shows or hides it. A dismissal goes the other way, into
 * the updater, whose notification then hides the pill. The updater is held weakly and tested
 * before use.
 */
#include "ZelvoDesktopUpdateHost.h"

#include "ZelvoDesktopUpdateDialog.h"
#include "ZelvoDesktopUpdatePill.h"
#include "ZelvoDesktopUpdater.h"
#include "utils/Lifetime.h"

ZelvoDesktopUpdateHost::ZelvoDesktopUpdateHost(ZelvoDesktopUpdater *updater, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , _updater(updater)
    , _child(child) {
    setObjectName(QStringLiteral("zelvo_desktop_update_host"));
    if (child) {
        child->setParent(this);
        setFocusProxy(child);
    }
    _pill = new ZelvoDesktopUpdatePill(this);
    _pill->hide();
    connect(_pill, &ZelvoDesktopUpdatePill::openRequested, this, [this] { _openDialog(); });
    connect(_pill, &ZelvoDesktopUpdatePill::dismissRequested, this, [this] {
        if (_updater) _updater->dismissBanner();
    });
    if (updater) connect(updater, &ZelvoDesktopUpdater::changed, this, &ZelvoDesktopUpdateHost::_rebuild);
    _rebuild();
}

void ZelvoDesktopUpdateHost::_rebuild() {
    const bool show = _updater && _updater->shouldShowBanner();
    if (show) {
        const ZelvoDesktopUpdateInfo offer = *_updater->updateInfo();
        _pill->setOffer(offer.version, offer.mandatory);
        _placePill();
    }
    // isHidden() reads the pill's own flag, while isVisible() would also be false under a host not
    // shown yet. Equality means the flag must flip.
    if (_pill->isHidden() == show) {
        _pill->setVisible(show);
        if (show) _pill->raise();
    }
}

void ZelvoDesktopUpdateHost::_placePill() {
    // At most half the width: on a narrow window the screen's own controls
    // at the top right (a mandatory offer's pill cannot be closed) stay
    // within reach; the text is shortened instead.
    _pill->setCapsuleWidthLimit(qMax(0, width() / 2 - pillLeft));
    // The widget starts one shadow margin before its capsule: placed at (4, 0), it puts the
    // capsule at (12, 8).
    _pill->move(pillLeft - ZelvoDesktopUpdatePill::shadowMargin, pillTop - ZelvoDesktopUpdatePill::shadowMargin);
}

void ZelvoDesktopUpdateHost::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (_child) _child->setGeometry(rect());
    _placePill();
}

QCoro::Task<> ZelvoDesktopUpdateHost::_openDialog() {
    if (_dialogOpen || !_updater) co_return;
    const LifetimeGuard self(this);
    // Set before the wait, so a second tap opens no second dialog; the guard covers a host
    // destroyed meanwhile.
    _dialogOpen = true;
    QPointer<ZelvoDesktopUpdater> updater = _updater;
    co_await ZelvoDesktopUpdateDialog::show(this, updater);
    if (!self.gone()) self->_dialogOpen = false;
}
