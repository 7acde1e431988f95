/*
 * Swaps the content of the shared MasterState for the built-in restaurant and back. Entering
 * builds the complete data set first, then replaces the state piece by piece, keeps the running
 * number and waiter login for the demo's later writes, and switches the session last. Leaving
 * resets the state, number and login but does not call the session.
 */
#include "demo/DemoMode.h"

#include "state/MasterState.h"
#include "state/OpenTab.h"

DemoMode::DemoMode(MasterState &state, SessionSetters session)
    : _state(state)
    , _session(std::move(session)) {}

void DemoMode::enter(const QDateTime &now, const DemoModeOptions &options) {
    DemoRestaurantData data = DemoRestaurant::build(now, options);

    _state.setKdsWarningMinutes(data.kdsWarningMinutes);
    _state.setTableAccessConfig(data.tableAccessConfig);
    _state.setWaiterPayConfig(data.waiterPayConfig);
    _state.setStoreName(data.storeName);
    _state.setCurrencySymbol(data.currencySymbol);

    _state.setFloors(std::move(data.floors));
    _state.setCategoryRecords(std::move(data.categoryRecords));
    _state.setCategories(data.categories);
    _state.setProducts(std::move(data.products));
    _state.setModifierGroups(std::move(data.modifierGroups));
    _state.setTables(std::move(data.tables));
    // Versions, headers and lines of the live master go, with the lines that
    // were kept aside for it.
    OpenTabs tabs;
    tabs.items = std::move(data.openTableItems);
    tabs.headers = std::move(data.openTabHeaders);
    tabs.versions = std::move(data.openTableVersions);
    _state.setOpenTabs(std::move(tabs));
    _state.setBilliardSessions(std::move(data.billiardSessions));
    _state.setKitchenOrders(std::move(data.kitchenOrders));
    _state.setVisualIdentity(data.visualIdentity);
    // Alerts raised for tables of the live master would otherwise outlast those tables.
    _state.setReadyAlertTableIds(OrderedIdSet{});

    _sequence = data.demoSequence;
    _waiter = std::move(data.waiter);
    // Comes last, so that whatever the session setter triggers finds the demo state and login
    // complete.
    _session.enter(data.masterHost, data.masterPort);
}

void DemoMode::leave(const QString &currencySymbol) {
    // Assigns through the reference, so other holders of the same state object see the reset. The
    // symbol has to be set afterwards, or this assignment would wipe it.
    _state = MasterState{};
    _state.setCurrencySymbol(currencySymbol);
    _sequence.reset();
    _waiter.reset();
}
