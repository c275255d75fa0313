/*
 * Each tick replaces the device list with one item, a new id and a size text drawn from 15 to 20.
 */
#include "viewmodels/preview/MonitoringConnectedDevicesViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringConnectedDevicesViewModelMockup::tick() {
    connectedDevices_.set({ConnectedDevicePreviewItem(QUuid::createUuid(), "WD Green 2.5 SATA SSD",
                                                  TextFormat::gigabyteText(PreviewRandom::uniform(15, 20)))});
}
