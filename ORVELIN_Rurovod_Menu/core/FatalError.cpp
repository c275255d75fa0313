/*
 * Prints the message to standard error, flushes it, then aborts.
 */
#include "core/FatalError.h"

#include <cstdio>
#include <cstdlib>

void fatalError(const std::string& message) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}
