/*
 * On each tick, draws a used percentage and shows it and its complement with two decimals, e.g.
 * 37.5 gives "37.50 %" and "62.50 %".
 */
#include "viewmodels/preview/MonitoringCPUDetailsViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringCPUDetailsViewModelMockup::tick() {
    totalUsedPercent_ = PreviewRandom::uniform(0, 50);
    totalUsedPercentFormatted_.set(TextFormat::percentText(totalUsedPercent_, 2));
    totalAvaliablePercentFormatted_.set(TextFormat::percentText(100 - totalUsedPercent_, 2));
}
