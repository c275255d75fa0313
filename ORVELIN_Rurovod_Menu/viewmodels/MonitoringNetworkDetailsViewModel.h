/*
 * Declares the network details view model with six published values: two speed texts, two
 * per-sample history series and two running-total texts. The observer is held shared, and the
 * subscription handles live in subscriptionCancellable_, which the destructor cancels.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "viewmodels/TextFormat.h"

// The network details card: speeds, the histories of both directions, running totals.
class MonitoringNetworkDetailsViewModel : public IMonitoringNetworkDetailsViewModel {
public:
    explicit MonitoringNetworkDetailsViewModel(std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic);
    ~MonitoringNetworkDetailsViewModel() override;

    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }
    std::vector<double> downloadSpeedHistory() const override { return downloadSpeedHistory_.get(); }
    std::vector<double> uploadSpeedHistory() const override { return uploadSpeedHistory_.get(); }
    std::string totalDownloadDataFormatted() const override { return totalDownloadDataFormatted_.get(); }
    std::string totalUploadDataFormatted() const override { return totalUploadDataFormatted_.get(); }

private:
    void subscribeToNetTraffic();
    void updateSpeeds(const INetTrafficInfo& info);
    void updateHistories(const std::vector<NetTrafficInfoPtr>& list);
    void updateTotals(const INetTrafficInfo& totals);

    std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic_;
    // Members are destroyed in reverse order, so these handles would outlive the published values;
    // the destructor body cancels them while every member still exists.
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::vector<double>> downloadSpeedHistory_{*this, {}};
    Published<std::vector<double>> uploadSpeedHistory_{*this, {}};
    // Totals start at "Zero " and the MB-word, and they change only with the totals signal.
    Published<std::string> totalDownloadDataFormatted_{*this, TextFormat::zeroMegabytes()};
    Published<std::string> totalUploadDataFormatted_{*this, TextFormat::zeroMegabytes()};
};
