/*
 * Each tick publishes a new free-space text drawn from 15 to 20.
 */
#include "viewmodels/preview/MonitoringInternalDiskViewModelMokup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringInternalDiskViewModelMokup::tick() {
    freeSpaceFormatted_.set(TextFormat::gigabyteText(PreviewRandom::uniform(15, 20)));
}
