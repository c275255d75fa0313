/*
 * Each tick draws a used space from 15 to 20 and publishes it with the total minus it, e.g. 256 -
 * 17 = 239.
 */
#include "viewmodels/preview/MonitoringInternalDiskDetailsViewModelMockup.h"

#include "viewmodels/preview/PreviewRandom.h"

void MonitoringInternalDiskDetailsViewModelMockup::tick() {
    usedSpace_ = PreviewRandom::uniform(15, 20);
    usedSpaceFormatted_.set(TextFormat::gigabyteText(usedSpace_));
    avaliableSpaceFormatted_.set(TextFormat::gigabyteText(totalSpace_ - usedSpace_));
}
