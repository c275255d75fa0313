/*
 * Declares the network card view model: a shared net-traffic observer, the handles of its one
 * subscription, and two published speed texts that start at the zero-speed placeholder and are
 * read through the card interface.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "viewmodels/MonitoringCardState.h"
#include "viewmodels/TextFormat.h"

// The network card: download and upload speed of the latest period.
class MonitoringNetworkViewModel : public MonitoringCardState<IMonitoringNetworkViewModel> {
public:
    explicit MonitoringNetworkViewModel(std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic);
    ~MonitoringNetworkViewModel() override;

    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }

private:
    void subscribeToNetTraffic();
    void updateSpeeds(const INetTrafficInfo& info);

    std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic_;
    // Cancelled in the destructor body, while the published texts that its handler writes still
    // exist.
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
};
