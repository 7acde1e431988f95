// The catalogue's side of the order screen: a dish tapped, a line merged or
// added, a line reopened in the modifier sheet.
#include "WaiterTableOrderScreen.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "rules/WaiterCatalogueRules.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterModifierSheet.h"

namespace {

const QString kAlreadySent = QStringLiteral("Ligne déjà envoyée en cuisine.");

} // namespace

QCoro::Task<> WaiterTableOrderScreen::_onTapProduct(Product product, bool forceOptions) {
    if (product.is86()) {
        _showMessage(QStringLiteral("Article épuisé (86 Cuisine)"), true);
        co_return;
    }
    if (!_client) co_return;
    const double price = _client->effectivePriceForProduct(product);
    const QList<ModifierGroup> groups = _catalogue->matchingModifierGroups(product);
    bool demandsChoice = false;
    for (const ModifierGroup &group : groups) demandsChoice = demandsChoice || WaiterCatalogueRules::demandsChoice(group);
    if (!forceOptions && !demandsChoice) {
        ZelvoSoundCue::tapWithHaptic();
        _mergeOrAddItem(WaiterCatalogueRules::newLineFor(product, price));
        co_return;
    }
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client = _client;
    MediaPathResolver resolver = [client](const QString &path) -> std::optional<QString> {
        return client ? client->resolveMediaPath(path) : std::nullopt;
    };
    const QString currency = _client->currencySymbol();
    // The task is made before the await: GCC 12 mishandles argument
    // temporaries inside a co_await expression.
    QCoro::Task<std::optional<CartItem>> sheet =
        WaiterModifierSheet::show(ZelvoOverlayHost::of(this), currency, groups, resolver, product, price);
    const std::optional<CartItem> line = co_await std::move(sheet);
    if (_gone(self) || !line) co_return;
    self->_mergeOrAddItem(*line);
}

void WaiterTableOrderScreen::_mergeOrAddItem(const CartItem &line) {
    QList<CartItem> lines = WaiterCatalogueRules::mergeOrAddItem(_items.lines(), line);
    if (lines.size() > _items.size())
        _items.append(_lineKeys.take(), lines.takeLast());
    else
        _items.replaceLines(std::move(lines));
    _noteEdited();
}

QCoro::Task<> WaiterTableOrderScreen::_editCartItem(int index) {
    if (index < 0 || index >= _items.size() || !_client) co_return;
    const CartItem line = _items.at(index);
    const WaiterNote::Key key = _items.keyAt(index);
    if (line.quantity() > 1e-6 && line.unsentKitchenQty() <= 1e-6) {
        _showMessage(kAlreadySent);
        co_return;
    }
    const double price = _client->effectivePriceForProduct(line.product());
    const QList<ModifierGroup> groups = _catalogue->matchingModifierGroups(line.product());
    const LifetimeGuard self(this);
    QPointer<ZelvoSatelliteClient> client = _client;
    MediaPathResolver resolver = [client](const QString &path) -> std::optional<QString> {
        return client ? client->resolveMediaPath(path) : std::nullopt;
    };
    const QString currency = _client->currencySymbol();
    const Product product = line.product();
    const std::optional<CartItem> existing = line;
    QCoro::Task<std::optional<CartItem>> sheet =
        WaiterModifierSheet::show(ZelvoOverlayHost::of(this), currency, groups, resolver, product, price, existing);
    const std::optional<CartItem> edited = co_await std::move(sheet);
    if (_gone(self) || !edited) co_return;
    // The note may have moved while the sheet was open (a write named the
    // line, a send fired it, another terminal took it off): the edit goes to
    // the same line, found by its identity, as it is now.
    const qsizetype at = self->_items.indexOf(key);
    if (at < 0) {
        self->_showMessage(QStringLiteral("Cette ligne n'est plus sur la note : rien n'a été modifié."));
        co_return;
    }
    const CartItem current = self->_items.at(at);
    if (current.quantity() > 1e-6 && current.unsentKitchenQty() <= 1e-6) {
        self->_showMessage(kAlreadySent);
        co_return;
    }
    self->_items.replace(at, WaiterCatalogueRules::applyEditedLine(line, current, *edited));
    self->_noteEdited();
}
