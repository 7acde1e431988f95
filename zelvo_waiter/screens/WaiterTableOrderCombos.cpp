// The order screen's set menus: a card of the set-menu strip opens the combo
// picker, and the composed set menu goes on the note as one line.
#include "WaiterTableOrderScreen.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "rules/WaiterComboRules.h"
#include "widgets/order/WaiterComboPickerSheet.h"

QList<Product> WaiterTableOrderScreen::_productsForComboSlot(const ComboSlot &slot) const {
    if (!_client) return {};
    return WaiterComboRules::productsForComboSlot(_client->products(), slot);
}

qint64 WaiterTableOrderScreen::_deterministicComboProductId(const QString &comboId) {
    return WaiterComboRules::deterministicComboProductId(comboId);
}

QCoro::Task<> WaiterTableOrderScreen::_openComboPickerSheet(ComboMenu combo) {
    ZelvoOverlayHost *host = ZelvoOverlayHost::of(this);
    if (!host || !_client) co_return;
    const LifetimeGuard self(this);
    QList<QList<Product>> offered;
    const QList<ComboSlot> &comboSlots = combo.comboSlots();
    offered.reserve(comboSlots.size());
    for (const ComboSlot &slot : comboSlots) offered.append(_productsForComboSlot(slot));
    const QString currency = _client->currencySymbol();
    // The task is made before the await: GCC 12 mishandles argument
    // temporaries inside a co_await expression.
    QCoro::Task<std::optional<QList<Product>>> picker =
        WaiterComboPickerSheet::show(host, combo, std::move(offered), currency);
    const std::optional<QList<Product>> chosen = co_await std::move(picker);
    if (_gone(self) || !chosen) co_return;
    ZelvoSoundCue::tapWithHaptic();
    self->_mergeOrAddItem(WaiterComboRules::comboLine(combo, *chosen));
}
