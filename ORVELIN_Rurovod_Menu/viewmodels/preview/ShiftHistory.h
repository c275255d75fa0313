#pragma once

#include <vector>

// Appends a value and drops the first, so a preview chart keeps its length.
inline void shiftHistory(std::vector<double>& history, double value) {
    history.push_back(value);
    history.erase(history.begin());
}
