#pragma once

#include <string>

// Stops the program: a composition fault, not a run-time condition.
[[noreturn]] void fatalError(const std::string& message);
