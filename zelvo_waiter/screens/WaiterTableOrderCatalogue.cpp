// The catalogue's side of the order screen: a dish tapped, a line merged or
// added, a line reopened in the modifier sheet.
#include "WaiterTableOrderScreen.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoSatelliteClient.h"
#include "ZelvoSoundCue.h"
#include "state/WaiterCatalogueRules.h"
#include "widgets/order/WaiterCataloguePane.h"
#include "widgets/order/WaiterModifierSheet.h"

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
    Self self(this);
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
    _items = WaiterCatalogueRules::mergeOrAddItem(_items, line);
    _noteEdited();
}

QCoro::Task<> WaiterTableOrderScreen::_editCartItem(int index) {
    if (index < 0 || index >= _items.size() || !_client) co_return;
    const CartItem line = _items.at(index);
    if (line.quantity() > 1e-6 && line.unsentKitchenQty() <= 1e-6) {
        _showMessage(QStringLiteral("Ligne déjà envoyée en cuisine."));
        co_return;
    }
    const double price = _client->effectivePriceForProduct(line.product());
    const QList<ModifierGroup> groups = _catalogue->matchingModifierGroups(line.product());
    Self self(this);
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
    // The note may have moved while the sheet was open (a reload, a merge):
    // the line is found again by its id, else by its place if it is unchanged.
    int at = -1;
    const QString id = line.lineId().value_or(QString()).trimmed();
    for (int i = 0; i < self->_items.size(); ++i) {
        const QString candidate = self->_items.at(i).lineId().value_or(QString()).trimmed();
        if (!id.isEmpty() ? candidate == id
                          : (i == index && candidate.isEmpty() &&
                             self->_items.at(i).hospitalitySignature() == line.hospitalitySignature())) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        self->_items.append(*edited);
    } else {
        self->_items[at] = *edited;
    }
    self->_noteEdited();
}
