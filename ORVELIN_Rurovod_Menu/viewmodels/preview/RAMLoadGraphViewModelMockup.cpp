/*
 * Each tick draws three memory parts, publishes their texts, and publishes a load item carrying
 * them, what remains of the total, and the total.
 */
#include "viewmodels/preview/RAMLoadGraphViewModelMockup.h"

#include "viewmodels/preview/PreviewRandom.h"

void RAMLoadGraphViewModelMockup::tick() {
    appMemoryGb_ = PreviewRandom::uniform(3, 4.9);
    compressedGb_ = PreviewRandom::uniform(2.5, 3.5);
    reservedGb_ = PreviewRandom::uniform(2, 3);
    // With the ranges drawn here, the remainder lies from 16 - 11.4 = 4.6 to 16 - 7.5 = 8.5.
    ramLoadItem_.set(RamLoadItem(QUuid::createUuid(), appMemoryGb_, totalGb_ - (appMemoryGb_ + reservedGb_ + compressedGb_),
                                 compressedGb_, reservedGb_, totalGb_));
    appMemoryGbFormatted_.set(TextFormat::gigabyteText(appMemoryGb_));
    reservedMemoryGbFormatted_.set(TextFormat::gigabyteText(reservedGb_));
    compressedMemoryGbFormatted_.set(TextFormat::gigabyteText(compressedGb_));
}
