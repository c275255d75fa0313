/*
 * Keeps the network card's two speed texts current. The constructor formats the last stored
 * sample, if any, and then every sample from the check signal replaces both texts: upload from
 * sent bytes and download from received bytes.
 */
#include "viewmodels/MonitoringNetworkViewModel.h"

#include "viewmodels/MainQueueSubscription.h"

MonitoringNetworkViewModel::MonitoringNetworkViewModel(std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic)
    : observerNetTraffic_(std::move(observerNetTraffic)) {
    auto history = observerNetTraffic_->netTrafficInfoList();
    if (!history.empty()) updateSpeeds(*history.back());
    subscribeToNetTraffic();
}

MonitoringNetworkViewModel::~MonitoringNetworkViewModel() { combine::cancelAll(subscriptionCancellable_); }

void MonitoringNetworkViewModel::updateSpeeds(const INetTrafficInfo& info) {
    // speedText divides by 3 for the sample period, so 3,000 bytes reads "1.00 KB/" followed by
    // the sec-word.
    uploadSpeedFormatted_.set(TextFormat::speedText(info.sentBytes()));
    downloadSpeedFormatted_.set(TextFormat::speedText(info.receivedBytes()));
}

void MonitoringNetworkViewModel::subscribeToNetTraffic() {
    subscribeOnMain<NetTrafficInfoPtr>(observerNetTraffic_->didCheckNetTraffic(), *this,
                                       [this](const NetTrafficInfoPtr& info) { updateSpeeds(*info); })
        .store(subscriptionCancellable_);
}
