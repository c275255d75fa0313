#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include "core/ConfigGroup.h"
#include "core/FileManager.h"
#include "platform/network/QtHttpClient.h"
#include "statistics/IconFile.h"
#include "statistics/MonitoringBrowsers.h"
#include "statistics/OVBrowsersUrlInfo.h"
#include "statistics/RepositorySQLiteUrlStatistics.h"
#include "StatisticsFixtures.h"
#include "statistics/StatisticsWriter.h"

using namespace testsupport;

namespace {

class FakeObserverBrowsers : public IObserverBrowsers {
public:
    combine::PassthroughSubject<BrowsersUrlInfoPtr>& didChangeBrowsersUrlInfo() override { return subject; }
    combine::PassthroughSubject<BrowsersUrlInfoPtr> subject;
};

// Answers every request at once with a fixed response and remembers the addresses.
class FakeHttpClient : public IHttpClient {
public:
    void get(const QUrl& url, std::function<void(const HttpResponse&)> completion) override {
        requests.push_back(url);
        completion(response);
    }
    std::vector<QUrl> requests;
    HttpResponse response{true, 200, "icon-bytes"};
};

BrowsersUrlInfoPtr page(const std::string& address, const std::string& browser = "Firefox") {
    return std::make_shared<OVBrowsersUrlInfo>(QUrl(QString::fromStdString(address)), browser, browser + ".desktop",
                                               30.25, 0);
}

class MonitoringBrowsersTest : public ::testing::Test {
protected:
    // Spans are recorded on the recorder's queue.
    void finish() {
        ASSERT_TRUE(recorder->finishRecords(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
    }
    void SetUp() override {
        FileManager::createAppFolders();
        auto repository = std::make_shared<RepositorySQLiteUrlStatistics>(writer);
        repository->createTable();
        recorder = std::make_unique<MonitoringBrowsers>(std::make_shared<ConfigGroup>(), observer, repository, http,
                                                        "favicons.test");
    }
    bool iconExists(const std::string& domain) {
        return QFileInfo::exists(QString::fromStdString(IconFile::pathFor(domain)));
    }

    ScopedHome home;
    std::shared_ptr<StatisticsWriter> writer = std::make_shared<StatisticsWriter>();
    std::shared_ptr<FakeObserverBrowsers> observer = std::make_shared<FakeObserverBrowsers>();
    std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
    std::unique_ptr<MonitoringBrowsers> recorder;
};

}  // namespace

TEST(UrlCategories, FirstListInTestOrderWins) {
    ScopedResources resources;
    resources.write("cat_urls.json", R"({"messengers": ["chat.example"], "shopping": ["shop.example"],
        "social": ["shop.example", "friends.example"], "video": ["tube.example"], "productivity": ["chat.example", "docs.example"]})");
    struct Case {
        const char* domain;
        const char* code;
    };
    for (Case c : {Case{"chat.example", "IM"}, Case{"docs.example", "PROD"}, Case{"shop.example", "SHOP"},
                   Case{"friends.example", "SOCIAL"}, Case{"tube.example", "VIDEO"}, Case{"Tube.example", "SITE"}}) {
        SCOPED_TRACE(c.domain);
        EXPECT_STREQ(code(MonitoringBrowsers::categoryForDomain(c.domain)), c.code);
    }
    resources.write("cat_urls.json", R"({"messengers": ["chat.example"]})");
    EXPECT_STREQ(code(MonitoringBrowsers::categoryForDomain("chat.example")), "SITE");
}

TEST(FaviconAddress, DomainStaysAQueryValue) {
    struct Case {
        const char* domain;
        const char* address;
    };
    for (Case c : {Case{"example.org", "https://icons.test/s2/favicons?domain=example.org&sz=64"},
                   Case{"evil.test/x?y=1&sz=9#@other.test", "https://icons.test/s2/favicons?domain=evil.test%2Fx%3Fy%3D1%26sz%3D9%23%40other.test&sz=64"},
                   Case{"/html,hello", "https://icons.test/s2/favicons?domain=%2Fhtml%2Chello&sz=64"}}) {
        SCOPED_TRACE(c.domain);
        QUrl url = MonitoringBrowsers::faviconAddress("icons.test", c.domain);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.address);
        EXPECT_EQ(url.host().toStdString(), "icons.test");
        EXPECT_EQ(url.path().toStdString(), "/s2/favicons");
    }
}

TEST_F(MonitoringBrowsersTest, SwitchOnStoresTheRowAndFetchesTheMissingIconOnce) {
    writeSwitches(false, true);
    observer->subject.send(page("https://www.youtube.com/watch?v=it's\"q\""));
    observer->subject.send(page("https://www.youtube.com/feed"));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    auto rows = queryStats("SELECT category, browser, domain, url, time_use, time_non_use FROM stats_url ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "VIDEO");
    EXPECT_EQ(rows[0][1], "Firefox");
    EXPECT_EQ(rows[0][2], "youtube.com");
    EXPECT_EQ(rows[0][3], QUrl("https://www.youtube.com/watch?v=it's\"q\"").toString(QUrl::FullyEncoded).toStdString());
    EXPECT_EQ(rows[0][4], "30.25");
    // The second span finds the file written after the first.
    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].query().toStdString(), "domain=youtube.com&sz=64");
    QFile stored(QString::fromStdString(IconFile::pathFor("youtube.com")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "icon-bytes");
}

TEST_F(MonitoringBrowsersTest, AnInternationalisedHostIsStoredAndIconNamedInItsAsciiForm) {
    writeSwitches(false, true);
    observer->subject.send(page("https://xn--80ak6aa92e.com/login"));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    auto rows = queryStats("SELECT domain, url FROM stats_url");
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"xn--80ak6aa92e.com", "https://xn--80ak6aa92e.com/login"}}));
    ASSERT_EQ(http->requests.size(), 1u);
    EXPECT_EQ(http->requests[0].query(QUrl::FullyEncoded).toStdString(), "domain=xn--80ak6aa92e.com&sz=64");
    EXPECT_TRUE(iconExists("xn--80ak6aa92e.com"));
}

TEST_F(MonitoringBrowsersTest, SwitchOffStoresNothingAndRequestsNothing) {
    writeSwitches(true, false);
    observer->subject.send(page("https://example.org/"));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    EXPECT_TRUE(queryStats("SELECT * FROM stats_url").empty());
    EXPECT_TRUE(http->requests.empty());
}

TEST_F(MonitoringBrowsersTest, FailedDownloadsWriteNoFileAndAreAskedAgain) {
    writeSwitches(false, true);
    for (HttpResponse response : {HttpResponse{true, 404, "not found"}, HttpResponse{false, 0, {}},
                                  HttpResponse{true, 500, "error"}}) {
        http->response = response;
        observer->subject.send(page("https://example.org/"));
        finish();
        EXPECT_FALSE(iconExists("example.org"));
    }
    EXPECT_EQ(http->requests.size(), 3u);
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    EXPECT_EQ(queryStats("SELECT * FROM stats_url").size(), 3u);
}

TEST_F(MonitoringBrowsersTest, AddressWithoutHostIsStoredWithItsFallbackDomain) {
    writeSwitches(false, true);
    observer->subject.send(page("data:text/html,hello"));
    observer->subject.send(page("file:///home/someone/private/notes.html"));
    finish();
    ASSERT_TRUE(writer->flush(std::chrono::seconds(10)));
    auto rows = queryStats("SELECT domain, category FROM stats_url ORDER BY id");
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"/html,hello", "SITE"},
                                                            {"///home/someone/private/notes.html", "SITE"}}));
    EXPECT_TRUE(http->requests.empty()) << "a local path or page content never goes to the icon service";
}

TEST_F(MonitoringBrowsersTest, DownloadedIconReplacesALinkPlantedAtItsPathAndIsOwnerOnly) {
    writeSwitches(false, true);
    const std::string victim = home.path("victim");
    const std::string path = IconFile::pathFor("example.org");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);  // dangling
    const mode_t old = ::umask(0);
    observer->subject.send(page("https://example.org/"));
    finish();
    ::umask(old);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(victim))) << "the link was followed";
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The real client against a local HTTPS service. A request that must be answered gets the
// program's own transfer time-out: a process's first request also carries its one-time
// set-up (the TLS backend and, under ThreadSanitizer, the sanitizer's symbolizer reading
// every library on that thread: 2 to 10 s on a loaded machine). Only the stall is held to a
// short time-out; should that fire already while connecting, the outcome is the same.
class QtHttpClientTest : public ::testing::Test {
protected:
    HttpResponse fetch(const std::string& domain, QtHttpClient& client) {
        std::optional<HttpResponse> result;
        client.get(MonitoringBrowsers::faviconAddress(server.host(), domain),
                   [&](const HttpResponse& response) { result = response; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 90000));
        return result.value_or(HttpResponse{});
    }
    QtHttpClient::Options options(int transferTimeoutMs = QtHttpClient::Options{}.transferTimeoutMs) {
        QtHttpClient::Options o;
        o.ssl = server.trusting();
        o.transferTimeoutMs = transferTimeoutMs;
        return o;
    }
    FaviconServer server;
};

TEST_F(QtHttpClientTest, AnswersStatusAndBodyAndAbandonsStallsAndHugeBodies) {
    ASSERT_GT(server.port(), 0);
    QtHttpClient client(options());
    auto ok = fetch("ok.test", client);
    EXPECT_TRUE(ok.isHttp);
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.body.startsWith("\x89PNG"));
    auto missing = fetch("missing.test", client);
    EXPECT_TRUE(missing.isHttp);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(fetch("huge.test", client).isHttp);
    // The stalled answer is held for 30 s; the wait in fetch ends sooner only by the time-out.
    QtHttpClient impatient(options(500));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(fetch("stall.test", impatient).isHttp);
    EXPECT_LT(clock.elapsed(), 25000);
}

TEST_F(QtHttpClientTest, AServerTricklingBytesIsAbandonedAtTheRequestBound) {
    ASSERT_GT(server.port(), 0);
    auto o = options();
    o.requestTimeoutMs = 1500;
    QtHttpClient client(o);
    const auto started = std::chrono::steady_clock::now();
    // A byte every 0.2 s never lets the 0.5 s idle time-out fire; the whole takes 60 s.
    EXPECT_FALSE(fetch("drip.test", client).isHttp);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

TEST_F(QtHttpClientTest, UntrustedCertificateIsATransportFailure) {
    ASSERT_GT(server.port(), 0);
    QtHttpClient::Options plain;
    QtHttpClient client(plain);
    EXPECT_FALSE(fetch("ok.test", client).isHttp);
}

TEST_F(QtHttpClientTest, RecorderStoresTheServedIconFromABrowserQueue) {
    ScopedHome home;
    FileManager::createAppFolders();
    writeSwitches(false, true);
    auto observer = std::make_shared<FakeObserverBrowsers>();
    // Rows are not the point here, and the writer's thread would share this process with
    // Qt's uninstrumented network thread under ThreadSanitizer.
    struct NoRows : IRepositoryUrlStatistics {
        void save(const IRepositoryUrlStatisticsItem&) override {}
    };
    MonitoringBrowsers recorder(std::make_shared<ConfigGroup>(), observer, std::make_shared<NoRows>(),
                                std::make_shared<QtHttpClient>(options()), server.host());
    std::thread polling([&] { observer->subject.send(page("https://ok.test/page")); });
    polling.join();
    auto path = QString::fromStdString(IconFile::pathFor("ok.test"));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(path); }, 90000));
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().startsWith("\x89PNG"));
    observer->subject.send(page("https://missing.test/"));
    EXPECT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 90000));
    spinEventLoop(100);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(IconFile::pathFor("missing.test"))));
}
