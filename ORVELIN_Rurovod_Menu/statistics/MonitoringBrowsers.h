#pragma once

#include <memory>
#include <string>

#include "core/IConfigGroup.h"
#include "platform/combine/AnyCancellable.h"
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

private:
    void start();
    void recordUrlInfo(const IBrowsersUrlInfo& info);
    void fetchFaviconIfNeeded(const std::string& domain);
    void downloadFavicon(const std::string& domain, const std::string& path);

    std::shared_ptr<IConfigGroup> configGroup;
    std::shared_ptr<IObserverBrowsers> observerBrowsers;
    std::shared_ptr<IRepositoryUrlStatistics> repositoryUrls;
    combine::CancellableSet subscriptionCancellable;
    std::shared_ptr<IHttpClient> http_;
    std::string faviconHost_;
    std::shared_ptr<MonitoringBrowsers*> self_;
};
