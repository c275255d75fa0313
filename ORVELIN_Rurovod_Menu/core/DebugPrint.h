#pragma once

#include <string>

// The program's debug lines: plain lines on standard output, no levels.
void debugPrint(const std::string& line);
