#pragma once

#include <chrono>
#include <functional>

#include "platform/atspi/AccessibilityBusProbe.h"

// Qt's accessibility bridge (what lets a screen reader read the popover) connects to the
// accessibility bus on the main thread, when it is made: at the event loop's start or at the
// first window, whichever comes first. The connection's Hello has no time-out, and while it
// waits Qt's D-Bus thread waits with it, so a bus that accepts and never answers would hold
// the program for good. Qt asks for that connection by a name of its own and takes one
// already made under that name: until a probe off the main thread has had the bus's
// answers, the name holds a connection that failed at once, so whenever the bridge is made
// it waits for nothing; once the bus has answered, the real connection is made on the
// probe's thread and the bridge is started.
namespace AccessibilityBridge {

// Qt's own name for its accessibility-bus connection.
inline constexpr const char* kConnectionName = "a11y";
inline constexpr std::chrono::milliseconds kProbeBound{1500};

// Before the event loop runs, on the main thread. `probed`, when given, is called on the
// main thread once the bridge is started, with what the probe found.
void deferUntilProbed(std::chrono::milliseconds bound = kProbeBound,
                      std::function<void(const atspi::AccessibilityBus&)> probed = {});

}  // namespace AccessibilityBridge
