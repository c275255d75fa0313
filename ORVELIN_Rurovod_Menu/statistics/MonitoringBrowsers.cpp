#include "statistics/MonitoringBrowsers.h"

#include <cstdlib>
#include <future>
#include <sys/stat.h>

#include "core/AppError.h"
#include "core/DateFormat.h"
#include "core/DebugPrint.h"
#include "platform/network/QtHttpClient.h"
#include "statistics/CategoryList.h"
#include "statistics/IconFile.h"
#include "statistics/ListUrls.h"
#include "statistics/RepositoryUrlStatisticsItem.h"
#include "statistics/UrlDomain.h"

MonitoringBrowsers::MonitoringBrowsers(std::shared_ptr<IConfigGroup> configGroup,
                                       std::shared_ptr<IObserverBrowsers> observerBrowsers,
                                       std::shared_ptr<IRepositoryUrlStatistics> repositoryUrls,
                                       std::shared_ptr<IHttpClient> http, std::string faviconHost)
    : configGroup(std::move(configGroup)),
      observerBrowsers(std::move(observerBrowsers)),
      repositoryUrls(std::move(repositoryUrls)),
      http_(http ? std::move(http) : QtHttpClient::shared()),
      faviconHost_(std::move(faviconHost)),
      self_(std::make_shared<MonitoringBrowsers*>(this)),
      queue_(std::make_shared<dispatch::DispatchQueue>("org.orvelin.statistics.urls", "stats.urls")) {
    start();
}

MonitoringBrowsers::~MonitoringBrowsers() { combine::cancelAll(subscriptionCancellable); }

std::string MonitoringBrowsers::faviconHostSetting() {
    const char* host = std::getenv("ORVELIN_FAVICON_HOST");
    return host && *host ? host : "www.google.com";
}

void MonitoringBrowsers::start() {
    std::weak_ptr<MonitoringBrowsers*> weak = self_;
    observerBrowsers->didChangeBrowsersUrlInfo()
        .sink([weak](const BrowsersUrlInfoPtr& info) {
            auto self = weak.lock();
            if (!self || !info) return;
            auto* recorder = *self;
            recorder->queue_->async([recorder, info, created = localNowString(DateFormatStyle::dateTime)] {
                if (!recorder->configGroup->value(ConfigGroupKey::isEnabledUrlStatistics)) return;
                recorder->recordUrlInfo(*info, created);
            });
        })
        .store(subscriptionCancellable);
}

bool MonitoringBrowsers::finishRecords(std::chrono::steady_clock::time_point deadline) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    queue_->async([done] { done->set_value(); });
    return finished.wait_until(deadline) == std::future_status::ready;
}

void MonitoringBrowsers::recordUrlInfo(const IBrowsersUrlInfo& info, const std::string& createTime) {
    auto domain = urlDomain(info.url());
    // Only a page of a network host has a site icon to ask for: the "domain" of a file
    // or inline-data address is a local path or page content, and stays here.
    const QString scheme = info.url().scheme().toLower();
    if ((scheme == "http" || scheme == "https") && !info.url().host().isEmpty()) fetchFaviconIfNeeded(domain);
    auto category = categoryForDomain(domain);
    RepositoryUrlStatisticsItem item(createTime, code(category), info.name(), domain,
                                     info.url().toString(QUrl::FullyEncoded).toStdString(), info.useTime(),
                                     info.nonUseTime());
    try {
        repositoryUrls->save(item);
    } catch (const AppError& error) {
        debugPrint(error.localizedDescription());
    }
}

UrlCategory MonitoringBrowsers::categoryForDomain(const std::string& domain) {
    const std::pair<const char*, UrlCategory> order[] = {
        {"messengers", UrlCategory::messengers}, {"productivity", UrlCategory::productivity},
        {"shopping", UrlCategory::shopping},     {"social", UrlCategory::social},
        {"video", UrlCategory::video},
    };
    for (const auto& [key, category] : order) {
        if (categoryListContains(ListUrls::resource, ListUrls::keys(), key, domain)) return category;
    }
    return UrlCategory::site;
}

void MonitoringBrowsers::fetchFaviconIfNeeded(const std::string& domain) {
    auto path = IconFile::pathFor(domain);
    // A dangling link planted here does not count: the download replaces it.
    // The path as bytes: the data home's name need not be UTF-8.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return;
    downloadFavicon(domain, path);
}

QUrl MonitoringBrowsers::faviconAddress(const std::string& host, const std::string& domain) {
    // The domain comes from a web page: encoded as a query value it cannot move the
    // request to another host or path.
    QByteArray text = "https://" + QByteArray::fromStdString(host) + "/s2/favicons?domain=" +
                      QUrl::toPercentEncoding(QString::fromStdString(domain)) + "&sz=64";
    QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return url;
}

void MonitoringBrowsers::downloadFavicon(const std::string& domain, const std::string& path) {
    QUrl url = faviconAddress(faviconHost_, domain);
    if (url.isEmpty()) return;
    // The answer comes on the main thread; the file is written on the recorder's queue.
    http_->get(url, [path, queue = std::weak_ptr<dispatch::DispatchQueue>(queue_)](const HttpResponse& response) {
        if (!response.isHttp || response.status != 200) return;
        auto write = [path, body = response.body] {
            std::string error;
            if (!IconFile::writeWhole(body, path, error)) debugPrint(error);
        };
        auto recorderQueue = queue.lock();
        if (!recorderQueue) return;
        if (recorderQueue->isCurrent()) write();
        else recorderQueue->async(std::move(write));
    });
}
