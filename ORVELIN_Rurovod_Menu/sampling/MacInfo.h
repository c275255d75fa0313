#pragma once

#include <functional>
#include <optional>
#include <string>

// The machine's names for the popover; nothing is cached, every call reads anew.

// The hardware model identifier, or "Unknown Device".
std::string macModelIdentifier();
// The display name of the model through the resource "mac_info.json", or "Mac".
std::string macModelName();
// The processor's brand text, or nullopt when there is none or it is not UTF-8.
std::optional<std::string> cpuBrandName();

// The lookup behind macModelName, with its inputs open for tests: the resource file
// (nullopt when missing) and the identifier, asked only when the mapping has members.
std::string macModelName(const std::optional<std::string>& resourceFile, const std::function<std::string()>& identifier);
// The brand text of raw bytes: up to the first zero byte, nullopt when empty or not UTF-8.
std::optional<std::string> cpuBrandName(const std::optional<std::string>& rawBrand);
