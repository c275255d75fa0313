/*
 * Each tick publishes random upload and download speed texts and shifts a random value from 0 to
 * 25 into each history, keeping its length.
 */
#include "viewmodels/preview/MonitoringNetworkDetailsViewModelMockup.h"

#include "viewmodels/preview/PreviewRandom.h"
#include "viewmodels/preview/ShiftHistory.h"

void MonitoringNetworkDetailsViewModelMockup::tick() {
    uploadSpeedFormatted_.set(TextFormat::speedText(PreviewRandom::uniformInteger(100, 10000000)));
    downloadSpeedFormatted_.set(TextFormat::speedText(PreviewRandom::uniformInteger(100, 10000000)));
    // An empty history stays empty, since the value pushed is the one erased.
    uploadSpeedHistory_.modify([](auto& history) { shiftHistory(history, PreviewRandom::uniform(0, 25)); });
    downloadSpeedHistory_.modify([](auto& history) { shiftHistory(history, PreviewRandom::uniform(0, 25)); });
}
