#pragma once

#include "DemoModeOptions.h"
#include "demo/DemoRestaurant.h"
#include "demo/DemoSequence.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class MasterState;

// The client's demo restaurant: fills the master's state with the built-in
// data set on entry, puts the link session into demo mode, keeps the demo's
// running number and its waiter login while the demo runs, and gives the
// state back at its start-up values when the demo ends. Emits nothing: its
// owner notifies.
class DemoMode {
public:
    // What entering demo mode sets in the link session.
    struct SessionSetters {
        // The placeholder master, connected, no reconnect, the link's next generation.
        std::function<void(const QString &placeholderHost, int port)> enter;
    };

    DemoMode(MasterState &state, SessionSetters session);

    // Rebuilds the whole restaurant from `now` (every time of the data set is
    // counted back from it), restarts the running number and enters the
    // session. Edits of an earlier demo are lost.
    void enter(const QDateTime &now, const DemoModeOptions &options);
    // The demo ended: the state's tables, tabs (with the lines kept aside),
    // catalogue, tickets, sessions and settings go back to start-up values.
    // `currencySymbol` is the symbol the state starts with.
    void leave(const QString &currencySymbol);

    // The demo's running number (tickets, void notices, payment references).
    DemoSequence &sequence() { return _sequence; }
    // The demo waiter's login; none outside demo mode, so that no live path
    // can read the demo PIN.
    const std::optional<DemoWaiter> &waiter() const { return _waiter; }

private:
    MasterState &_state;
    SessionSetters _session;
    DemoSequence _sequence;
    std::optional<DemoWaiter> _waiter;
};
