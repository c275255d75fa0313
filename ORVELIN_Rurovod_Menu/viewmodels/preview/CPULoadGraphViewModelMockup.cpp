/*
 * Advances both preview histories once per timer tick, each through a single modify, so each
 * history is announced once.
 */
#include "viewmodels/preview/CPULoadGraphViewModelMockup.h"

#include "viewmodels/preview/PreviewRandom.h"
#include "viewmodels/preview/ShiftHistory.h"

void CPULoadGraphViewModelMockup::tick() {
    systemLoadPercentHistory_.modify([](auto& history) { shiftHistory(history, PreviewRandom::uniform(0, 25)); });
    userLoadPercentHistory_.modify([](auto& history) { shiftHistory(history, PreviewRandom::uniform(0, 50)); });
}
