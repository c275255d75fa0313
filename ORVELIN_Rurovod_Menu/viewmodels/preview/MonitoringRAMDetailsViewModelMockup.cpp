/*
 * Each tick draws a used memory from 14 to 15.9 of 16 and publishes both parts, e.g. 15 used
 * leaves 1.
 */
#include "viewmodels/preview/MonitoringRAMDetailsViewModelMockup.h"

#include "viewmodels/preview/PreviewRandom.h"

void MonitoringRAMDetailsViewModelMockup::tick() {
    usedMemory_ = PreviewRandom::uniform(14, 15.9);
    usedMemoryFormatted_.set(TextFormat::gigabyteText(usedMemory_));
    avaliableMemoryFormatted_.set(TextFormat::gigabyteText(16 - usedMemory_));
}
