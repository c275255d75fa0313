/*
 * Each tick publishes new upload and download speed texts, each from an integer drawn from 100 to
 * 10,000,000.
 */
#include "viewmodels/preview/MonitoringNetworkViewModelMockup.h"

#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewRandom.h"

void MonitoringNetworkViewModelMockup::tick() {
    uploadSpeedFormatted_.set(TextFormat::speedText(PreviewRandom::uniformInteger(100, 10000000)));
    downloadSpeedFormatted_.set(TextFormat::speedText(PreviewRandom::uniformInteger(100, 10000000)));
}
