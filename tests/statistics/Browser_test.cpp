#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <thread>

#include "BrowserFakes.h"
#include "platform/scripts/PageScriptRunner.h"
#include "statistics/Browser.h"

using namespace browserfakes;
using BrowserError = AppError::Errors::Browser;

namespace {

// A chrome monitor on fakes, with every value of both subjects recorded.
struct MonitorFixture : ::testing::Test {
    FakeEnvironment fakes;
    std::shared_ptr<Browser> browser;
    std::mutex mutex;
    std::vector<std::optional<QUrl>> urls;
    std::vector<AppError> errors;
    combine::CancellableSet subscriptions;

    void SetUp() override { make(BrowserType::chrome); }

    void make(BrowserType type) {
        subscriptions.clear();
        browser = Browser::make(type, fakes.environment());
        browser->url().sink([this](const std::optional<QUrl>& u) {
            std::lock_guard lock(mutex);
            urls.push_back(u);
        }).store(subscriptions);
        browser->onError().sink([this](const AppError& e) {
            std::lock_guard lock(mutex);
            errors.push_back(e);
        }).store(subscriptions);
        std::lock_guard lock(mutex);
        urls.clear();  // the current value handed over at subscription
    }
    std::vector<std::string> urlTexts() {
        std::lock_guard lock(mutex);
        std::vector<std::string> texts;
        for (auto& u : urls) texts.push_back(u ? u->toString().toStdString() : "none");
        return texts;
    }
    std::vector<AppError> takeErrors() {
        std::lock_guard lock(mutex);
        return std::exchange(errors, {});
    }
    void tick() { fakes.lastTimer()->fire(); }
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(MonitorFixture, StartSchedulesTheFirstCheckAtOnceAndThenEveryTwoSeconds) {
    fakes.windows->showOnly("chromium");
    fakes.scripts->prints("https://example.org/a");
    browser->startMonitoringUrl();

    auto timer = fakes.lastTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->label, "com.browser.timer");
    EXPECT_EQ(timer->deadline, std::chrono::seconds(0));
    EXPECT_EQ(timer->interval, std::chrono::seconds(2));
    EXPECT_EQ(timer->leeway, std::chrono::milliseconds(300));
    EXPECT_EQ(fakes.windows->calls, 0);
    EXPECT_EQ(fakes.scripts->runs(), 0u);
    EXPECT_TRUE(urlTexts().empty());

    tick();
    EXPECT_EQ(urlTexts(), Texts{"https://example.org/a"});
    EXPECT_EQ(fakes.scripts->paths, std::vector<std::string>{"/res/Chrome.scpt"});
}

TEST_F(MonitorFixture, SameAddressSendsNothingAndAChangedOneIsSentOnce) {
    fakes.windows->showOnly("chromium");
    browser->startMonitoringUrl();
    for (const char* page : {"https://a.test/1", "https://a.test/1", "https://a.test/2", "https://a.test/2"}) {
        fakes.scripts->prints(page);
        tick();
    }
    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "https://a.test/2"}));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(MonitorFixture, UnparsableResultSetsNoAddressAtEveryCheck) {
    fakes.windows->showOnly("chromium");
    browser->startMonitoringUrl();
    fakes.scripts->prints("https://a.test/1");
    tick();
    fakes.scripts->prints("http://exa mple.com/<>");
    tick();
    tick();
    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "none", "none"}));
    EXPECT_TRUE(browser->isPolling());
}

TEST_F(MonitorFixture, NoOnScreenWindowReportsOnceSetsNoAddressAndStopsPolling) {
    fakes.windows->showOnly("chromium");
    fakes.scripts->prints("https://a.test/1");
    browser->startMonitoringUrl();
    tick();
    fakes.windows->set(std::vector<x11::WindowInfo>{});
    auto timer = fakes.lastTimer();
    tick();
    tick();  // the cancelled timer runs nothing more

    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "none"}));
    auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], AppError::browser(BrowserError::windowIsNotExists()));
    EXPECT_TRUE(timer->isCancelled());
    EXPECT_FALSE(browser->isPolling());
    EXPECT_EQ(fakes.scripts->runs(), 1u);
}

TEST_F(MonitorFixture, WindowTestTakesTheFirstWindowOfTheExactOwnerName) {
    struct Case {
        const char* what;
        std::optional<std::vector<x11::WindowInfo>> windows;
        bool exists;
    };
    const Case cases[] = {
        {"no list", std::nullopt, false},
        {"other owners only", std::vector<x11::WindowInfo>{{"firefox-esr", 1}, {"Chromium", 1}, {"chromium-x", 1}}, false},
        {"owner without a name", std::vector<x11::WindowInfo>{{std::nullopt, 1}}, false},
        {"behind another window", std::vector<x11::WindowInfo>{{"xterm", 1}, {"chromium", 1}}, true},
        {"first match decides", std::vector<x11::WindowInfo>{{"chromium", 0}, {"chromium", 1}}, false},
        {"store type missing", std::vector<x11::WindowInfo>{{"chromium", std::nullopt}}, false},
        {"Google Chrome's window", std::vector<x11::WindowInfo>{{"xterm", 1}, {"chrome", 1}}, true},
        {"Fedora's Chromium", std::vector<x11::WindowInfo>{{"chromium-browser", 1}}, true},
        {"a Chrome channel's wrapper", std::vector<x11::WindowInfo>{{"google-chrome-beta", 1}}, true},
        {"another browser's build", std::vector<x11::WindowInfo>{{"firefox", 1}, {"brave", 1}}, false},
    };
    fakes.scripts->prints("https://a.test/1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes.windows->set(c.windows);
        browser->startMonitoringUrl();
        takeErrors();
        tick();
        auto errors = takeErrors();
        EXPECT_EQ(browser->isPolling(), c.exists);
        EXPECT_EQ(errors.empty(), c.exists);
        browser->stopMonitoringUrl();
    }
}

TEST_F(MonitorFixture, RestartWhilePollingSendsNoAddressFirstAndFindsTheSamePageAgain) {
    fakes.windows->showOnly("chromium");
    fakes.scripts->prints("https://a.test/1");
    browser->startMonitoringUrl();
    auto first = fakes.lastTimer();
    tick();
    browser->startMonitoringUrl();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(fakes.timerCount(), 2u);
    tick();
    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "none", "https://a.test/1"}));
}

TEST_F(MonitorFixture, StopWithoutPollingStillSendsNoAddress) {
    browser->stopMonitoringUrl();
    browser->stopMonitoringUrl();
    EXPECT_EQ(urlTexts(), (Texts{"none", "none"}));
}

TEST_F(MonitorFixture, MissingScriptReportsAtTheFirstCheckOfEveryStart) {
    fakes.resources->clear();
    make(BrowserType::chrome);
    fakes.windows->showOnly("chromium");
    for (int start = 0; start < 2; ++start) {
        browser->startMonitoringUrl();
        tick();
        EXPECT_FALSE(browser->isPolling());
        auto errors = takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], AppError::browser(BrowserError::notFoundAppleScriptForUrlMonitoring()));
    }
    EXPECT_EQ(fakes.scripts->runs(), 0u);
}

TEST_F(MonitorFixture, ScriptFailuresAreReportedAndPollingGoesOnWithoutTheUnreadablePage) {
    using Status = scripts::ScriptRun::Status;
    struct Case {
        scripts::ScriptRun run;
        BrowserError error;
    };
    const Case cases[] = {
        {{Status::notLoaded, ""}, BrowserError::appleScriptExecute()},
        {{Status::failed, "no active frame"}, BrowserError::appleScriptExecute("no active frame")},
        {{Status::failed, ""}, BrowserError::appleScriptExecute()},
        {{Status::finished, ""}, BrowserError::appleScriptResultIsNull()},
    };
    fakes.windows->showOnly("chromium");
    fakes.scripts->prints("https://a.test/1");
    browser->startMonitoringUrl();
    tick();
    for (const auto& c : cases) {
        fakes.scripts->set(c.run);
        tick();
        auto errors = takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], AppError::browser(c.error));
        EXPECT_TRUE(browser->isPolling());
    }
    // The page that cannot be read is no longer the one held: once readable it is sent anew.
    fakes.scripts->prints("https://a.test/1");
    tick();
    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "none", "https://a.test/1"}));
}

TEST_F(MonitorFixture, OneUnreadableCheckKeepsThePageAndASecondInARowEndsIt) {
    // Each step is a check: an address the script prints, or "miss" (the reader finds no
    // active window, as while a window is still coming forward).
    struct Case {
        const char* name;
        std::vector<std::string> checks;
        Texts sent;
    };
    const Case cases[] = {
        {"one miss, the same page after it", {"https://a.test/", "miss", "https://a.test/"}, {"https://a.test/"}},
        {"one miss, another page after it", {"https://a.test/", "miss", "https://b.test/"},
         {"https://a.test/", "https://b.test/"}},
        {"two misses in a row", {"https://a.test/", "miss", "miss", "https://a.test/"},
         {"https://a.test/", "none", "https://a.test/"}},
        {"misses apart", {"https://a.test/", "miss", "https://a.test/", "miss", "https://a.test/"}, {"https://a.test/"}},
        {"more misses say it once", {"https://a.test/", "miss", "miss", "miss", "miss"}, {"https://a.test/", "none"}},
        {"two misses before any page", {"miss", "miss", "https://a.test/"}, {"none", "https://a.test/"}},
        {"one miss before the first page", {"miss", "https://a.test/"}, {"https://a.test/"}},
        {"a miss, then no address", {"https://a.test/", "miss", "http://exa mple.com/<>"}, {"https://a.test/", "none"}},
    };
    fakes.windows->showOnly("chromium");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make(BrowserType::chrome);
        browser->startMonitoringUrl();
        for (const auto& check : c.checks) {
            if (check == "miss")
                fakes.scripts->set({scripts::ScriptRun::Status::failed, "no active window of chromium"});
            else
                fakes.scripts->prints(check);
            tick();
        }
        EXPECT_EQ(urlTexts(), c.sent);
        EXPECT_TRUE(browser->isPolling());
        browser->stopMonitoringUrl();
    }
}

TEST_F(MonitorFixture, AddressesAsBrowsersShowThemAreParsedTolerantly) {
    struct Case {
        const char* shown;
        const char* address;  // as stored: fully encoded
    };
    const Case cases[] = {
        {"https://fonts.example/css?family=Roboto|Lato&v={x}", "https://fonts.example/css?family=Roboto%7CLato&v=%7Bx%7D"},
        {"https://example.org/a^b", "https://example.org/a%5Eb"},
        {"https://example.org/`cmd`", "https://example.org/%60cmd%60"},
        {"https://example.org/100%/off?x=50%", "https://example.org/100%25/off?x=50%25"},
        {"https://example.org/already%20encoded", "https://example.org/already%20encoded"},
        {"https://xn--80ak6aa92e.com/", "https://xn--80ak6aa92e.com/"},
        // A page's source, as Firefox names it, is that page, as Chromium reports it.
        {"view-source:http://localhost:8000/one.html", "http://localhost:8000/one.html"},
        {"View-Source:https://example.org/a?b=1#c", "https://example.org/a?b=1#c"},
    };
    fakes.windows->showOnly("chromium");
    browser->startMonitoringUrl();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        fakes.scripts->prints(c.shown);
        tick();
        auto value = browser->url().value();
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toString(QUrl::FullyEncoded).toStdString(), c.address);
    }
}

TEST_F(MonitorFixture, APageAndItsSourceAreOnePage) {
    fakes.windows->showOnly("firefox");
    make(BrowserType::firefox);
    browser->startMonitoringUrl();
    for (const char* shown : {"http://localhost:8000/one.html", "view-source:http://localhost:8000/one.html",
                              "view-source:http://localhost:8000/two.html", "http://localhost:8000/two.html"}) {
        fakes.scripts->prints(shown);
        tick();
    }
    EXPECT_EQ(urlTexts(), (Texts{"http://localhost:8000/one.html", "http://localhost:8000/two.html"}));
}

TEST_F(MonitorFixture, ACheckStillUnderWayWhenStoppedCannotPutAnAddressBack) {
    fakes.windows->showOnly("chromium");
    fakes.scripts->prints("https://a.test/1");
    browser->startMonitoringUrl();
    auto staleTick = fakes.lastTimer()->capturedHandler();
    browser->stopMonitoringUrl();
    staleTick();
    EXPECT_EQ(urlTexts(), Texts{"none"});
    EXPECT_EQ(browser->url().value(), std::nullopt);
}

TEST_F(MonitorFixture, ChecksOnTheirQueueRaceStartsAndStopsFromTheMainThread) {
    fakes.windows->showOnly("chromium");
    std::atomic<bool> done{false};
    browser->startMonitoringUrl();
    std::thread poller([&] {
        int i = 0;
        while (!done.load()) {
            fakes.scripts->prints("https://a.test/" + std::to_string(i++ % 3));
            if (auto timer = fakes.lastTimer()) timer->fire();
        }
    });
    for (int i = 0; i < 300; ++i) {
        if (i % 2) browser->stopMonitoringUrl();
        else browser->startMonitoringUrl();
    }
    browser->stopMonitoringUrl();
    done.store(true);
    poller.join();
    // Once stopped from the main thread, nothing brings an address back.
    EXPECT_EQ(browser->url().value(), std::nullopt);
    EXPECT_EQ(urlTexts().back(), "none");
}

namespace {

// A page reader that answers what the test says and records whom it was asked about.
class FakePageReader : public atspi::IPageReader {
public:
    atspi::PageAnswer frontPage(const std::string& application) override {
        std::lock_guard lock(mutex);
        asked.push_back(application);
        return answer;
    }
    std::mutex mutex;
    atspi::PageAnswer answer{true, "https://a.test/1"};
    std::vector<std::string> asked;
};

// The chrome monitor with its script resource a real file, run by the page-script runner.
struct ScriptFileFixture : MonitorFixture {
    QTemporaryDir dir;
    std::shared_ptr<FakePageReader> reader = std::make_shared<FakePageReader>();
    std::string scriptPath() const { return dir.filePath("Chrome.scpt").toStdString(); }
    void write(const std::string& text) { std::ofstream(scriptPath(), std::ios::trunc) << text; }

    void SetUp() override {}
    void makeWithFiles() {
        auto environment = fakes.environment();
        environment.scriptRunner = std::make_shared<scripts::PageScriptRunner>(
            std::map<std::string, std::shared_ptr<atspi::IPageReader>>{{"atspi", reader}});
        std::string folder = dir.path().toStdString();
        environment.resourcePath = [folder](const std::string& name, const std::string& type) -> std::optional<std::string> {
            std::string path = folder + "/" + name + "." + type;
            if (std::ifstream(path)) return path;
            return std::nullopt;
        };
        subscriptions.clear();
        browser = Browser::make(BrowserType::chrome, environment);
        browser->url().sink([this](const std::optional<QUrl>& u) {
            std::lock_guard lock(mutex);
            urls.push_back(u);
        }).store(subscriptions);
        browser->onError().sink([this](const AppError& e) {
            std::lock_guard lock(mutex);
            errors.push_back(e);
        }).store(subscriptions);
        std::lock_guard lock(mutex);
        urls.clear();
    }
};

constexpr const char* chromeScript = "# the page of chromium's active window\nreader atspi\napplication chromium\nreturn address\n";

}  // namespace

TEST_F(ScriptFileFixture, TheResourceIsRunInTheProgramAndReadAgainAtEveryCheck) {
    write(chromeScript);
    makeWithFiles();
    fakes.windows->showOnly("chromium");
    browser->startMonitoringUrl();
    tick();
    EXPECT_EQ(urlTexts(), Texts{"https://a.test/1"});

    // Edited between two checks: the next check runs the new text.
    write("reader atspi\napplication chromium-beta\nreturn address\n");
    reader->answer = {true, "https://a.test/2"};
    tick();
    EXPECT_EQ(urlTexts(), (Texts{"https://a.test/1", "https://a.test/2"}));
    EXPECT_EQ(reader->asked, (std::vector<std::string>{"chromium", "chromium-beta"}));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(ScriptFileFixture, EachFailureOfTheScriptIsReportedAsItsError) {
    struct Case {
        const char* name;
        std::optional<std::string> script;  // none: no resource file
        atspi::PageAnswer answer;
        BrowserError error;
        bool keepsPolling;
    };
    const Case cases[] = {
        {"missing resource", std::nullopt, {true, "https://a.test/1"},
         BrowserError::notFoundAppleScriptForUrlMonitoring(), false},
        {"unknown command", std::string("reader atspi\napplication chromium\nreturn address\nwait 2\n"),
         {true, "https://a.test/1"}, BrowserError::appleScriptExecute(), true},
        {"syntax error", std::string("reader atspi chromium\nreturn address\n"), {true, "https://a.test/1"},
         BrowserError::appleScriptExecute(), true},
        {"a shell script", std::string("#!/bin/sh\nexec orvelin_atspi_url chromium\n"), {true, "https://a.test/1"},
         BrowserError::appleScriptExecute(), true},
        {"failing run", std::string(chromeScript), {false, "no active window of chromium"},
         BrowserError::appleScriptExecute("no active window of chromium"), true},
        {"empty result", std::string(chromeScript), {true, ""}, BrowserError::appleScriptResultIsNull(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(scriptPath().c_str());
        if (c.script) write(*c.script);
        reader->answer = c.answer;
        makeWithFiles();
        fakes.windows->showOnly("chromium");
        browser->startMonitoringUrl();
        tick();
        auto errors = takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], AppError::browser(c.error));
        EXPECT_EQ(browser->isPolling(), c.keepsPolling);
        EXPECT_EQ(urlTexts(), c.keepsPolling ? Texts{} : Texts{"none"});
        browser->stopMonitoringUrl();
    }
}
