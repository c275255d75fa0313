/*
 * Each tick publishes a load-percent text drawn from 50 to 80.
 */
#include "viewmodels/preview/MonitoringRAMViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringRAMViewModelMockup::tick() {
    loadPercentFormatted_.set(TextFormat::percentText(PreviewRandom::uniform(50, 80), 0));
}
