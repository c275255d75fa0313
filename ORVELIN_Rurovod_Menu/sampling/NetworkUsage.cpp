/*
 * Makes one zeroed record per requested interface, in the requested order, then copies in the
 * kernel counters of each entry whose name matches.
 */
#include "sampling/NetworkUsage.h"

#include <algorithm>

std::vector<std::shared_ptr<INetworkUsageInfo>> NetworkUsage::getUsage(const std::vector<NetworkInterface>& interfaces) {
    std::vector<std::shared_ptr<INetworkUsageInfo>> usage;
    usage.reserve(interfaces.size());
    for (const auto& interface : interfaces) usage.push_back(std::make_shared<NetworkUsageInfo>(interface));
    // When the counters cannot be read, the records come back all zero rather than as an error.
    auto entries = counters_->interfaceCounters();
    if (!entries) return usage;
    // A name listed twice: the later entry's counters stay.
    for (const auto& entry : *entries) {
        // If a name is requested twice, only the first record with that name gets counters.
        auto found = std::find_if(usage.begin(), usage.end(),
                                  [&](const auto& info) { return info->interface().rawValue() == entry.name; });
        if (found == usage.end()) continue;
        (*found)->setSentBytes(entry.sentBytes);
        (*found)->setReceivedBytes(entry.receivedBytes);
    }
    return usage;
}
