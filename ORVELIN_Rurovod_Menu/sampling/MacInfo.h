#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine/MachineNames.h"

// The machine's names for the popover; nothing is cached, every call reads anew.

// The hardware model identifier (the firmware's product name, which on a Mac is
// "MacBookPro11,1" and the like), or "Unknown Device".
std::string macModelIdentifier();
// The model line: a Mac by its name in the resource "mac_info.json", any other machine by
// the vendor and model its firmware gives, else the neutral localised word "computer".
std::string macModelName();
// macModelName read on a queue of its own, handed to done on the main thread: the
// firmware's files are not read on the main thread.
void readMacModelName(std::function<void(const std::string&)> done);
// The processor's brand text, or nullopt when there is none or it is not UTF-8.
std::optional<std::string> cpuBrandName();

// The lookup in mac_info with its inputs open for tests: the resource file (nullopt when
// missing) and the identifier, asked only when the mapping has members. Nothing when the
// resource is missing or malformed or does not know the identifier.
std::optional<std::string> macInfoName(const std::optional<std::string>& resourceFile,
                                       const std::function<std::string()>& identifier);
// The line from what is known: the Mac's name, else vendor and model (the vendor left out
// where the model begins with its first word, "VMware Virtual Platform"), else neutral.
std::string macModelName(const std::optional<std::string>& macName, const machine::HardwareNames& names,
                         const std::string& neutral);
// The brand text of raw bytes: up to the first zero byte, nullopt when empty or not UTF-8.
std::optional<std::string> cpuBrandName(const std::optional<std::string>& rawBrand);
