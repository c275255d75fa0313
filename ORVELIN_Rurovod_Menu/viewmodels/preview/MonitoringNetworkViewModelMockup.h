/*
 * Holds download and upload speed texts that read zero speed until the first tick; timer() creates
 * and starts the two-second timer, and each timeout runs tick to redraw both.
 */
#pragma once

#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "viewmodels/MonitoringCardState.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringNetworkViewModelMockup : public MonitoringCardState<IMonitoringNetworkViewModel> {
public:
    MonitoringNetworkViewModelMockup() = default;

    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    // Destroyed before the texts, as it is declared after them.
    PreviewTimer timer_{2000, [this] { tick(); }};
};
