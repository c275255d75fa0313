/*
 * Each tick draws a used size from 15 to 20 and replaces the disk list with one item built from
 * it.
 */
#include "viewmodels/preview/MonitoringConnectedDevicesDetailsViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringConnectedDevicesDetailsViewModelMockup::tick() {
    usageSize_ = PreviewRandom::uniform(15, 20);
    // The item gets a new id on each tick, and the last argument is the used share of 256 in
    // percent, so a draw of 16 gives 6.25.
    connectedDisks_.set({ConnectedDiskItem(QUuid::createUuid(), "WD Green 2.5 SATA SSD", "256 " + TextFormat::gbWord(),
                                           TextFormat::gigabyteText(usageSize_),
                                           TextFormat::gigabyteText(256 - usageSize_), usageSize_ / 256 * 100)});
}
