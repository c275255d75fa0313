#pragma once

#include <chrono>
#include <string>

namespace atspi {

// Whether the session's accessibility bus answers, asked the way a toolkit's bridge finds
// it: $AT_SPI_BUS_ADDRESS, else the address org.a11y.Bus hands out on the session bus. A
// bridge asks these on the main thread and waits for them without a bound (the bus's Hello
// has no time-out), so a bus that accepts and never answers would hold it for good; the
// probe asks the same questions from the calling thread, on connections of its own, and
// gives up at the bound.
struct AccessibilityBus {
    enum class State {
        none,      // no address to be had: no variable, no org.a11y.Bus on the session bus
        answered,  // every question had an answer (an error is one) within the bound
        silent,    // a question had none
    };
    State state = State::none;
    std::string address;
    std::string reason;  // what stayed unanswered, for a silent bus
};

// The questions: on the session bus (without the variable), org.a11y.Bus's two status
// properties and its GetAddress; on the accessibility bus, its Hello and the registry's
// GetRegisteredEvents. All that a bridge asks synchronously before it runs on its own.
AccessibilityBus probeAccessibilityBus(std::chrono::milliseconds bound);

}  // namespace atspi
