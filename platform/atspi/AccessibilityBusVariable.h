#pragma once

#include <string>

// AT_SPI_BUS_ADDRESS is read by Qt's bridge before anything else, and an address there keeps
// the bridge from reading org.a11y.Bus's status on the main thread. The program may put a
// value of its own there for the bridge; the session's value stays here for what reaches
// the session's real accessibility bus (the probe, the page reader).
namespace atspi {

// The session's value, or the environment's while the program has put none: empty when unset.
std::string sessionBusVariable();

// The value Qt's bridge is to find (nullptr: none). On the main thread, before the bridge
// is made; the session's value is kept at the first call.
void setToolkitBusVariable(const char* value);

}  // namespace atspi
