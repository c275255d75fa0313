/*
 * Each tick shows a random load without decimals, e.g. 37.6 as "38 %".
 */
#include "viewmodels/preview/MonitoringCPUViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringCPUViewModelMockup::tick() {
    loadPercentFormatted_.set(TextFormat::percentText(PreviewRandom::uniform(0, 50), 0));
}
