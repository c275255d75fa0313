/*
 * Text of a series' latest load, or a zero text when empty.
 */
#include "viewmodels/ICPULoadGraphViewModel.h"

#include "viewmodels/TextFormat.h"

std::string formattedLastPercent(const std::vector<double>& values) {
    if (values.empty()) return "0.0 %";
    return TextFormat::percentText(values.back(), 2);
}
