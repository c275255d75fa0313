#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/IConfigGroup.h"
#include "platform/combine/AnyCancellable.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/network/IHttpClient.h"
#include "statistics/IObserverBrowsers.h"
#include "statistics/IRepositoryUrlStatistics.h"
#include "statistics/UrlCategory.h"

// Turns each page span into a row of stats_url while the companion application's switch
// is on, fetching the site's icon when its file is missing.
class MonitoringBrowsers {
public:
    MonitoringBrowsers(std::shared_ptr<IConfigGroup> configGroup, std::shared_ptr<IObserverBrowsers> observerBrowsers,
                       std::shared_ptr<IRepositoryUrlStatistics> repositoryUrls,
                       std::shared_ptr<IHttpClient> http = nullptr, std::string faviconHost = faviconHostSetting());
    ~MonitoringBrowsers();

    static UrlCategory categoryForDomain(const std::string& domain);

    // The favicon service's host (with an optional port): ORVELIN_FAVICON_HOST, else a
    // public service answering "/s2/favicons?domain=...&sz=64".
    static std::string faviconHostSetting();
    // The request address for a domain; empty when the text is no valid address.
    static QUrl faviconAddress(const std::string& host, const std::string& domain);

    // Waits until the spans handed over so far are recorded, at most until deadline
    // (shut-down); false when some are still waiting.
    bool finishRecords(std::chrono::steady_clock::time_point deadline);

private:
    void start();
    // On the recorder's queue; createTime is when the span came in.
    void recordUrlInfo(const IBrowsersUrlInfo& info, const std::string& createTime);
    void fetchFaviconIfNeeded(const std::string& domain);
    void downloadFavicon(const std::string& domain, const std::string& path);

    std::shared_ptr<IConfigGroup> configGroup;
    std::shared_ptr<IObserverBrowsers> observerBrowsers;
    std::shared_ptr<IRepositoryUrlStatistics> repositoryUrls;
    combine::CancellableSet subscriptionCancellable;
    std::shared_ptr<IHttpClient> http_;
    std::string faviconHost_;
    std::shared_ptr<MonitoringBrowsers*> self_;
    // Last, so it ends first: its work items use the members above. Spans come from
    // the browsers' polling queues and the main thread; each is recorded here, in the
    // order it came, so that no file is read or written on the main thread.
    std::shared_ptr<dispatch::DispatchQueue> queue_;
};
