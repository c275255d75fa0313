/*
 * Feeds the network details card from the net-traffic observer. The constructor seeds the speeds
 * from the last stored sample and the histories from the whole stored list, then subscribes to
 * three signals. Each sample updates the speeds, each change of the stored list rebuilds both
 * histories from scratch, and each totals update rewrites the totals. The totals keep their
 * placeholders until the first such update. Speeds and totals go through TextFormat, while history
 * points are raw mebibytes per sample.
 */
#include "viewmodels/MonitoringNetworkDetailsViewModel.h"

#include <limits>

#include "viewmodels/MainQueueSubscription.h"

namespace {

// The mebibytes of one 3-second sample (not divided by the period).
double historyValue(std::uint64_t bytes) { return static_cast<double>(bytes) / 1024 / 1024; }

// byteCountText takes a signed count, so byte totals above the largest int64 are held at that
// value; a direct conversion could give a negative count.
std::int64_t signedCount(std::uint64_t bytes) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes > largest ? largest : bytes);
}

}  // namespace

MonitoringNetworkDetailsViewModel::MonitoringNetworkDetailsViewModel(
    std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic)
    : observerNetTraffic_(std::move(observerNetTraffic)) {
    auto history = observerNetTraffic_->netTrafficInfoList();
    // An empty store leaves the speeds at their placeholders; the histories are still set, to
    // empty vectors.
    if (!history.empty()) updateSpeeds(*history.back());
    updateHistories(history);
    subscribeToNetTraffic();
}

MonitoringNetworkDetailsViewModel::~MonitoringNetworkDetailsViewModel() { combine::cancelAll(subscriptionCancellable_); }

void MonitoringNetworkDetailsViewModel::updateSpeeds(const INetTrafficInfo& info) {
    uploadSpeedFormatted_.set(TextFormat::speedText(info.sentBytes()));
    downloadSpeedFormatted_.set(TextFormat::speedText(info.receivedBytes()));
}

void MonitoringNetworkDetailsViewModel::updateHistories(const std::vector<NetTrafficInfoPtr>& list) {
    std::vector<double> upload, download;
    upload.reserve(list.size());
    download.reserve(list.size());
    for (const auto& info : list) {
        // Example: 3,000,000 bytes in one sample is about 2.86 here, while speedText shows the
        // same sample as 1,000,000 bytes per second, "1.00 MB/".
        upload.push_back(historyValue(info->sentBytes()));
        download.push_back(historyValue(info->receivedBytes()));
    }
    uploadSpeedHistory_.set(std::move(upload));
    downloadSpeedHistory_.set(std::move(download));
}

void MonitoringNetworkDetailsViewModel::updateTotals(const INetTrafficInfo& totals) {
    totalUploadDataFormatted_.set(TextFormat::byteCountText(signedCount(totals.sentBytes())));
    totalDownloadDataFormatted_.set(TextFormat::byteCountText(signedCount(totals.receivedBytes())));
}

void MonitoringNetworkDetailsViewModel::subscribeToNetTraffic() {
    subscribeOnMain<NetTrafficInfoPtr>(observerNetTraffic_->didCheckNetTraffic(), *this,
                                       [this](const NetTrafficInfoPtr& info) { updateSpeeds(*info); })
        .store(subscriptionCancellable_);
    subscribeOnMain<std::vector<NetTrafficInfoPtr>>(
        observerNetTraffic_->didChangeStorageNetTrafficInfo(), *this,
        [this](const std::vector<NetTrafficInfoPtr>& list) { updateHistories(list); })
        .store(subscriptionCancellable_);
    subscribeOnMain<NetTrafficInfoPtr>(observerNetTraffic_->didUpdateTotalNetTraffic(), *this,
                                       [this](const NetTrafficInfoPtr& totals) { updateTotals(*totals); })
        .store(subscriptionCancellable_);
}
