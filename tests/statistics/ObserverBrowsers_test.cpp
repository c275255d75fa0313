#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>
#include <tuple>

#include "BrowserFakes.h"
#include "statistics/OVBrowsersUrlInfo.h"
#include "statistics/ObserverBrowsers.h"
#include "support/UsageFakes.h"

using namespace browserfakes;
using namespace testsupport;

namespace {

struct Span {
    std::string url;
    std::string name;
    std::string nameWithExtension;
    double useTime;
    double nonUseTime;
};

class ObserverBrowsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakes.windows->set(std::vector<x11::WindowInfo>{{"chromium", 1}, {"firefox-esr", 1}});
        observer = ObserverBrowsers::make(workspace, input, screen, clock, fakes.environment());
        subscription = observer->didChangeBrowsersUrlInfo().sink([this](const BrowsersUrlInfoPtr& info) {
            auto* full = dynamic_cast<const OVBrowsersUrlInfo*>(info.get());
            ASSERT_TRUE(full);
            EXPECT_GE(info->nonUseTime(), 0.0);
            EXPECT_LE(info->nonUseTime(), info->useTime());
            std::lock_guard lock(mutex);
            spans.push_back({info->url().toString().toStdString(), info->name(), full->nameWithExtension(),
                             info->useTime(), info->nonUseTime()});
        });
    }

    // Brings the application to the front; the timer it started, if any.
    std::shared_ptr<FakeTimer> activate(const std::string& executable) {
        auto before = fakes.timerCount();
        workspace->activate(application(executable));
        return fakes.timerCount() > before ? fakes.lastTimer() : nullptr;
    }
    void shows(const std::string& resource, const std::string& url) { fakes.scripts->printsFor(resource, url); }
    std::vector<Span> take() {
        std::lock_guard lock(mutex);
        return std::exchange(spans, {});
    }

    FakeEnvironment fakes;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeInputMonitor> input = std::make_shared<FakeInputMonitor>();
    std::shared_ptr<FakeScreenLock> screen = std::make_shared<FakeScreenLock>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ObserverBrowsers> observer;
    combine::AnyCancellable subscription;
    std::mutex mutex;
    std::vector<Span> spans;
};

}  // namespace

TEST_F(ObserverBrowsersTest, ABrowserInFrontIsPolledAndItsPagesBecomeSpansUntilANonBrowserComesForward) {
    EXPECT_EQ(fakes.timerCount(), 0u);  // six empty addresses at creation publish nothing
    EXPECT_TRUE(take().empty());

    clock->advance(10);
    auto chromium = activate("chromium");
    ASSERT_TRUE(chromium);
    clock->advance(2);
    shows("Chrome", "http://localhost:8000/one.html");
    chromium->fire();
    EXPECT_TRUE(take().empty());

    clock->advance(30);
    shows("Chrome", "http://localhost:8000/two.html");
    chromium->fire();
    clock->advance(20);
    EXPECT_EQ(activate("xterm"), nullptr);
    EXPECT_TRUE(chromium->isCancelled());

    auto spans = take();
    ASSERT_EQ(spans.size(), 2u);
    // The first page counts from the activation: it was shown while its check ran.
    EXPECT_EQ(spans[0].url, "http://localhost:8000/one.html");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 32.0);
    EXPECT_EQ(spans[1].url, "http://localhost:8000/two.html");
    EXPECT_DOUBLE_EQ(spans[1].useTime, 20.0);
    for (const auto& s : spans) {
        EXPECT_EQ(s.name, "chromium");
        EXPECT_EQ(s.nameWithExtension, "chromium.desktop");
    }

    // Without a current page nothing is closed, and the next page counts from its own start.
    clock->advance(100);
    screen->lock();
    EXPECT_TRUE(take().empty());
    chromium = activate("chromium");
    shows("Chrome", "http://localhost:8000/one.html");
    chromium->fire();
    clock->advance(5);
    screen->lock();
    spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 5.0);
}

TEST_F(ObserverBrowsersTest, SwitchingBrowsersKeepsTheFirstPollingAndClosesItsPageUnderItsOwnNames) {
    auto chromium = activate("chromium");
    shows("Chrome", "https://a.test/");
    chromium->fire();
    clock->advance(5);
    auto firefox = activate("firefox-esr");
    ASSERT_TRUE(firefox);
    EXPECT_FALSE(chromium->isCancelled());
    auto spans = take();  // the chromium page is no longer in front
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].url, "https://a.test/");
    EXPECT_EQ(spans[0].name, "chromium");
    EXPECT_EQ(spans[0].nameWithExtension, "chromium.desktop");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 5.0);

    clock->advance(4);
    shows("Firefox", "https://f.test/");
    firefox->fire();
    clock->advance(3);
    shows("Chrome", "https://a.test/next");
    chromium->fire();  // the browser behind reports a page: the one in front keeps its span
    clock->advance(2);
    screen->lock();

    spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].url, "https://f.test/");
    EXPECT_EQ(spans[0].name, "firefox-esr");
    EXPECT_EQ(spans[0].nameWithExtension, "firefox-esr.desktop");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 9.0);  // from Firefox's activation

    activate("gedit");  // only the current browser is stopped
    EXPECT_TRUE(firefox->isCancelled());
    EXPECT_FALSE(chromium->isCancelled());
}

TEST_F(ObserverBrowsersTest, PagesOfBrowserSchemesAndWithoutDomainAreNeverPublished) {
    struct Case {
        const char* url;
        bool published;
    };
    const Case cases[] = {
        {"chrome://newtab/", false},
        {"favorites://start", false},
        {"about:blank", false},
        {"data:text/html,hello", true},  // its domain is the text from the first "/"
        {"https://www.example.org:8443/a?b=1", true},
    };
    auto chromium = activate("chromium");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        shows("Chrome", c.url);
        chromium->fire();
        clock->advance(7);
        shows("Chrome", "https://next.test/");
        chromium->fire();
        take();
        clock->advance(1);
        screen->lock();  // closes next.test: its span started when the tested page's ended
        auto spans = take();
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_DOUBLE_EQ(spans[0].useTime, 1.0);
    }
    // The same pages, published or not, at the moment their span closes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        shows("Chrome", c.url);
        chromium->fire();
        take();
        clock->advance(7);
        screen->lock();
        auto spans = take();
        ASSERT_EQ(spans.size(), c.published ? 1u : 0u);
        if (c.published) {
            EXPECT_EQ(spans[0].url, c.url);
        }
    }
}

TEST_F(ObserverBrowsersTest, IdleLockAndUnlockFollowTheApplicationRules) {
    auto chromium = activate("chromium");
    shows("Chrome", "https://a.test/");
    chromium->fire();
    take();

    clock->advance(299);
    input->press();  // counted: moves the input clock only
    EXPECT_TRUE(take().empty());
    clock->advance(300);
    input->press();  // exactly 300 s without counted input
    auto spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 599.0);
    EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 0.0);

    clock->advance(800);
    input->press();
    spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 800.0);
    EXPECT_DOUBLE_EQ(spans[0].nonUseTime, 500.0);

    clock->advance(10);
    screen->lock();
    clock->advance(1000);
    screen->unlock();
    clock->advance(6);
    screen->lock();
    spans = take();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[0].useTime, 10.0);
    EXPECT_DOUBLE_EQ(spans[1].useTime, 6.0);  // the locked time is not counted
}

TEST_F(ObserverBrowsersTest, SelectionNeedsTheExactExecutableNameAndAnExecutable) {
    auto chromium = activate("chromium");
    shows("Chrome", "https://a.test/");
    chromium->fire();

    RunningApplication withoutExecutable = application("xterm");
    withoutExecutable.executableURL.reset();
    workspace->activate(withoutExecutable);
    workspace->activate(std::nullopt);
    EXPECT_FALSE(chromium->isCancelled());  // ignored: neither selects nor stops

    clock->advance(3);
    EXPECT_EQ(activate("Chromium"), nullptr);  // a name differing in case is no browser
    EXPECT_TRUE(chromium->isCancelled());
    auto spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "chromium");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 3.0);

}

namespace {

// What happens, in order: "front RESOURCE PATH" (an application comes forward; RESOURCE is
// its browser's script, "-" for no browser), "wait SECONDS", "page RESOURCE ADDRESS" (that
// browser's next check finds the page), "check RESOURCE" (a check, the script unchanged),
// "miss RESOURCE" (a check whose reader finds no active window), "unreadable RESOURCE" (a
// check whose script cannot read the address), "hide" and "show" (the browsers' windows
// leave the screen and come back), "restore" (the front browser's window comes to the front
// again: restored, or another of its windows), "input", "lock", "unlock".
struct SpanCase {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::tuple<std::string, std::string, double>> spans;  // address, browser, seconds
    const char* startFront = nullptr;  // "RESOURCE PATH" of the browser in front at start-up
};

const SpanCase spanCases[] = {
    {"the first page read counts from the activation",
     {"front - /usr/bin/xterm", "wait 100", "front Chrome /usr/lib/chromium/chromium", "wait 2",
      "page Chrome https://a.test/", "wait 5", "lock"},
     {{"https://a.test/", "chromium", 7}}},
    {"the check at the activation finds the page",
     {"front - /usr/bin/xterm", "wait 3", "front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/",
      "wait 1.5", "front - /usr/bin/xterm", "wait 4", "lock"},
     {{"https://a.test/", "chromium", 1.5}}},
    {"the check at the activation misses, the next finds the page",
     {"front Chrome /usr/lib/chromium/chromium", "miss Chrome", "wait 2", "page Chrome https://a.test/", "wait 3",
      "lock"},
     {{"https://a.test/", "chromium", 5}}},
    {"two misses after the activation: the page counts from its check",
     {"front Chrome /usr/lib/chromium/chromium", "miss Chrome", "wait 2", "miss Chrome", "wait 2",
      "page Chrome https://a.test/", "wait 3", "lock"},
     {{"https://a.test/", "chromium", 3}}},
    {"no page found while in front is no page's",
     {"front Chrome /usr/lib/chromium/chromium", "miss Chrome", "wait 1", "front - /usr/bin/xterm", "wait 5",
      "front Firefox /usr/lib/firefox-esr/firefox-esr", "wait 2", "page Firefox https://f.test/", "wait 3", "lock"},
     {{"https://f.test/", "firefox-esr", 5}}},
    {"a page found behind while no browser is in front is no page's",
     {"front Chrome /usr/lib/chromium/chromium", "wait 2", "page Chrome https://a.test/", "wait 3",
      "front Firefox /usr/lib/firefox-esr/firefox-esr", "wait 1", "front - /usr/bin/xterm", "wait 10",
      "page Chrome https://b.test/", "wait 7", "lock"},
     {{"https://a.test/", "chromium", 5}}},
    {"a switch closes the first browser's page under its own name",
     {"front Chrome /usr/lib/chromium/chromium", "wait 2", "page Chrome https://a.test/", "wait 10",
      "front Firefox /usr/lib/firefox-esr/firefox-esr", "wait 2", "page Firefox https://f.test/", "wait 4", "lock"},
     {{"https://a.test/", "chromium", 12}, {"https://f.test/", "firefox-esr", 6}}},
    {"Google Chrome and Chromium stay apart",
     {"front Chrome /opt/google/chrome/chrome", "wait 2", "page Chrome https://g.test/", "wait 3",
      "front Chrome /usr/lib/chromium/chromium", "wait 2", "page Chrome https://c.test/", "wait 4", "lock"},
     {{"https://g.test/", "chrome", 5}, {"https://c.test/", "chromium", 6}}},
    {"one miss during a page keeps it",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 4", "miss Chrome", "wait 2",
      "check Chrome", "wait 3", "lock"},
     {{"https://a.test/", "chromium", 9}}},
    {"a miss, then another page: the page ends at that page's check",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 4", "miss Chrome", "wait 2",
      "page Chrome https://b.test/", "wait 3", "lock"},
     {{"https://a.test/", "chromium", 6}, {"https://b.test/", "chromium", 3}}},
    {"two misses in a row end the page at the second",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 4", "miss Chrome", "wait 2",
      "miss Chrome", "wait 2", "page Chrome https://a.test/", "wait 3", "lock"},
     {{"https://a.test/", "chromium", 6}, {"https://a.test/", "chromium", 3}}},
    {"an unreadable address read twice closes the page before it",
     {"front Firefox /usr/lib/firefox/firefox", "wait 2", "page Firefox https://a.test/", "wait 6",
      "unreadable Firefox", "wait 2", "unreadable Firefox", "wait 12", "page Firefox https://b.test/", "wait 3",
      "lock"},
     {{"https://a.test/", "firefox", 10}, {"https://b.test/", "firefox", 3}}},
    {"restored after minimised: the page counts from the restore",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 5", "hide", "check Chrome",
      "wait 6", "show", "restore", "page Chrome https://a.test/", "wait 20", "front - /usr/bin/xterm"},
     {{"https://a.test/", "chromium", 5}, {"https://a.test/", "chromium", 20}}},
    {"restored, its first check misses",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 5", "hide", "check Chrome",
      "wait 6", "show", "restore", "miss Chrome", "wait 2", "page Chrome https://a.test/", "wait 18",
      "front - /usr/bin/xterm"},
     {{"https://a.test/", "chromium", 5}, {"https://a.test/", "chromium", 20}}},
    {"restored where the layer cannot tell: checked again at the first input",
     {"front Chrome /usr/lib/chromium/chromium", "wait 2", "page Chrome https://a.test/", "wait 5", "hide",
      "check Chrome", "wait 30", "show", "input", "wait 2", "page Chrome https://a.test/", "wait 4", "lock"},
     {{"https://a.test/", "chromium", 7}, {"https://a.test/", "chromium", 6}}},
    {"another window of the front browser: its page from then",
     {"front Firefox /usr/lib/firefox-esr/firefox-esr", "page Firefox https://a.test/", "wait 4", "restore",
      "wait 0.5", "page Firefox https://b.test/", "wait 3", "lock"},
     {{"https://a.test/", "firefox-esr", 4}, {"https://b.test/", "firefox-esr", 3.5}}},
    {"a lock during a page",
     {"front Chrome /usr/lib/chromium/chromium", "page Chrome https://a.test/", "wait 5", "lock", "wait 100",
      "unlock", "wait 7", "check Chrome", "wait 1", "lock"},
     {{"https://a.test/", "chromium", 5}, {"https://a.test/", "chromium", 8}}},
    {"a lock before the first page is read",
     {"front Chrome /usr/lib/chromium/chromium", "miss Chrome", "lock", "wait 50", "unlock", "wait 1",
      "page Chrome https://a.test/", "wait 3", "lock"},
     {{"https://a.test/", "chromium", 4}}},
    {"in front at start-up",
     {"wait 1", "page Chrome https://a.test/", "wait 5", "front - /usr/bin/xterm"},
     {{"https://a.test/", "chromium", 6}},
     "Chrome /usr/lib/chromium/chromium"},
};

}  // namespace

TEST_F(ObserverBrowsersTest, SpansCreditTheTimeToThePageInFrontAndTheBuildThatShowedIt) {
    for (const auto& c : spanCases) {
        SCOPED_TRACE(c.what);
        FakeEnvironment fakes;
        fakes.windows->set(std::vector<x11::WindowInfo>{{"chromium", 1}, {"chrome", 1}, {"firefox", 1}, {"firefox-esr", 1}});
        auto shown = fakes.windows->windows;
        auto workspace = std::make_shared<FakeWorkspace>();
        auto input = std::make_shared<FakeInputMonitor>();
        auto clock = std::make_shared<FakeClock>();
        auto screen = std::make_shared<FakeScreenLock>();
        auto running = [](const std::string& path) {
            RunningApplication app;
            app.executableURL = path;
            app.name = path.substr(path.rfind('/') + 1);
            app.bundleURL = "/usr/share/applications/" + app.name + ".desktop";
            return app;
        };
        std::map<std::string, std::shared_ptr<FakeTimer>> timers;  // each browser's newest timer
        std::string front;
        auto adoptNewTimer = [&](std::size_t before) {
            if (fakes.timerCount() > before) timers[front] = fakes.lastTimer();
        };
        if (c.startFront) {
            std::istringstream words(c.startFront);
            std::string path;
            words >> front >> path;
            workspace->front = running(path);
        }
        auto observer = ObserverBrowsers::make(workspace, input, screen, clock, fakes.environment());
        adoptNewTimer(0);
        std::vector<std::tuple<std::string, std::string, double>> spans;
        auto subscription = observer->didChangeBrowsersUrlInfo().sink([&](const BrowsersUrlInfoPtr& info) {
            spans.emplace_back(info->url().toString().toStdString(), info->name(), info->useTime());
        });

        auto check = [&](const std::string& resource) {
            if (timers.count(resource)) timers[resource]->fire();
        };
        auto scriptFails = [&](const std::string& resource, const std::string& reason) {
            std::lock_guard lock(fakes.scripts->mutex);
            fakes.scripts->byPath["/res/" + resource + ".scpt"] = {scripts::ScriptRun::Status::failed, reason};
        };
        for (const auto& step : c.steps) {
            std::istringstream words(step);
            std::string kind, a, b;
            words >> kind >> a >> b;
            auto before = fakes.timerCount();
            if (kind == "front") {
                front = a;
                workspace->activate(running(b));
                adoptNewTimer(before);
            } else if (kind == "wait") {
                clock->advance(std::stod(a));
            } else if (kind == "page") {
                fakes.scripts->printsFor(a, b);
                check(a);
            } else if (kind == "check") {
                check(a);
            } else if (kind == "miss") {
                // What the window shows stays; only this check misses it.
                std::optional<scripts::ScriptRun> shows;
                {
                    std::lock_guard lock(fakes.scripts->mutex);
                    auto it = fakes.scripts->byPath.find("/res/" + a + ".scpt");
                    if (it != fakes.scripts->byPath.end()) shows = it->second;
                }
                scriptFails(a, "no active window of " + a);
                check(a);
                std::lock_guard lock(fakes.scripts->mutex);
                if (shows) fakes.scripts->byPath["/res/" + a + ".scpt"] = *shows;
                else fakes.scripts->byPath.erase("/res/" + a + ".scpt");
            } else if (kind == "unreadable") {
                scriptFails(a, "the page has no address");
                check(a);
            } else if (kind == "hide") {
                fakes.windows->set(std::vector<x11::WindowInfo>{{"xterm", 1}});
            } else if (kind == "show") {
                fakes.windows->set(shown);
            } else if (kind == "restore") {
                workspace->changeFrontWindow();
                adoptNewTimer(before);
            } else if (kind == "input") {
                input->press();
                adoptNewTimer(before);
            } else if (kind == "lock") {
                screen->lock();
            } else if (kind == "unlock") {
                screen->unlock();
            } else {
                FAIL() << "unknown step " << step;
            }
        }
        EXPECT_EQ(spans, c.spans);
    }
}

TEST_F(ObserverBrowsersTest, EveryLinuxBuildOfABrowserStartsItsMonitorAndNamesItsRowsByItsExecutable) {
    struct Case {
        const char* resource;
        const char* executable;
        const char* name;
    };
    const Case cases[] = {
        {"Chrome", "/opt/google/chrome/chrome", "chrome"},
        {"Chrome", "/usr/lib/chromium/chromium", "chromium"},
        {"Chrome", "/usr/lib64/chromium-browser/chromium-browser", "chromium-browser"},
        {"Chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome", "chrome"},
        {"Firefox", "/usr/lib/firefox/firefox", "firefox"},
        {"Firefox", "/usr/lib/firefox-esr/firefox-esr", "firefox-esr"},
        {"Firefox", "/opt/firefox/firefox-bin", "firefox-bin"},
        {"Brave", "/opt/brave.com/brave/brave", "brave"},
        {"Opera", "/usr/lib/x86_64-linux-gnu/opera/opera", "opera"},
        {"Yandex", "/opt/yandex/browser/yandex_browser", "yandex_browser"},
    };
    fakes.windows->set(std::vector<x11::WindowInfo>{
        {"chrome", 1}, {"chromium", 1}, {"chromium-browser", 1}, {"firefox", 1}, {"firefox-esr", 1},
        {"firefox-bin", 1}, {"brave", 1}, {"opera", 1}, {"yandex_browser", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        RunningApplication app;
        app.executableURL = c.executable;
        app.name = c.name;
        auto before = fakes.timerCount();
        workspace->activate(app);
        ASSERT_GT(fakes.timerCount(), before) << "no monitor started";
        shows(c.resource, std::string("https://") + c.name + ".test/");
        fakes.lastTimer()->fire();
        clock->advance(3);
        activate("xterm");
        auto spans = take();
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].url, std::string("https://") + c.name + ".test/");
        EXPECT_EQ(spans[0].name, c.name);
        EXPECT_DOUBLE_EQ(spans[0].useTime, 3.0);
        EXPECT_EQ(fakes.scripts->paths.back(), std::string("/res/") + c.resource + ".scpt");
    }
}

TEST_F(ObserverBrowsersTest, ReturningToAPollingBrowserRestartsItAndClosesItsSpanFirst) {
    auto first = activate("chromium");
    shows("Chrome", "https://a.test/");
    first->fire();
    clock->advance(9);
    auto second = activate("chromium");
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->isCancelled());
    auto spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].url, "https://a.test/");
    EXPECT_EQ(spans[0].name, "chromium");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 9.0);

    clock->advance(2);
    second->fire();  // the same page is found again and is current once more
    clock->advance(4);
    screen->lock();
    spans = take();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].url, "https://a.test/");
    EXPECT_DOUBLE_EQ(spans[0].useTime, 6.0);  // from the activation again
}

TEST_F(ObserverBrowsersTest, MonitorErrorsArePrintedWithTheBrowserNameAndTheErrorValue) {
    auto chromium = activate("chromium");
    fakes.scripts->set({scripts::ScriptRun::Status::failed, "no active window of chromium"});
    ::testing::internal::CaptureStdout();
    chromium->fire();
    fakes.windows->set(std::vector<x11::WindowInfo>{});
    chromium->fire();
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
              "Browser chromium error: browser(type: appleScriptExecute(comment: Optional(\"no active window of "
              "chromium\")))\n"
              "Browser chromium error: browser(type: windowIsNotExists)\n");
}

TEST_F(ObserverBrowsersTest, AnErrorRepeatedByEveryCheckIsPrintedOncePerStartOfItsBrowser) {
    const std::string noApplication =
        "Browser chromium error: browser(type: appleScriptExecute(comment: Optional(\"no accessible application of "
        "chromium\")))\n";
    const std::string noWindow =
        "Browser chromium error: browser(type: appleScriptExecute(comment: Optional(\"no active window of "
        "chromium\")))\n";
    auto fireWith = [&](const std::shared_ptr<FakeTimer>& timer, const std::string& reason, int times) {
        fakes.scripts->set({scripts::ScriptRun::Status::failed, reason});
        for (int i = 0; i < times; ++i) timer->fire();
    };

    // A browser started before accessibility was on: 35 checks, one line.
    auto chromium = activate("chromium");
    ::testing::internal::CaptureStdout();
    fireWith(chromium, "no accessible application of chromium", 35);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), noApplication);

    // Another error is printed, and going back to the first one prints it again.
    ::testing::internal::CaptureStdout();
    fireWith(chromium, "no active window of chromium", 2);
    fireWith(chromium, "no accessible application of chromium", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), noWindow + noApplication);

    // A new start of the browser prints it once more, and so does a failure after a page.
    activate("xterm");
    chromium = activate("chromium");
    ::testing::internal::CaptureStdout();
    fireWith(chromium, "no accessible application of chromium", 3);
    fakes.scripts->prints("http://localhost:8000/one.html");
    chromium->fire();
    fireWith(chromium, "no accessible application of chromium", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), noApplication + noApplication);

    // Minimised: every input starts it again, and it says once that it has no window.
    fakes.windows->set(std::vector<x11::WindowInfo>{});
    ::testing::internal::CaptureStdout();
    chromium->fire();
    const auto timers = fakes.timerCount();
    for (int i = 0; i < 3; ++i) {
        input->press();
        fakes.lastTimer()->fire();
    }
    EXPECT_EQ(fakes.timerCount(), timers + 3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Browser chromium error: browser(type: windowIsNotExists)\n");
}

namespace {

// A clock that polling threads may read while the main thread moves it.
class SharedClock : public IClock {
public:
    TimePoint now() const override { return TimePoint(std::chrono::nanoseconds(ticks_.load())); }
    void advance(double seconds) { ticks_ += static_cast<long long>(seconds * 1e9); }

private:
    std::atomic<long long> ticks_{3600LL * 1000000000LL};
};

}  // namespace

TEST(ObserverBrowsersThreads, ChecksOnPollingQueuesRaceActivationsInputsAndLocksOnTheMainThread) {
    FakeEnvironment fakes;
    fakes.windows->set(std::vector<x11::WindowInfo>{{"chromium", 1}, {"firefox-esr", 1}});
    auto workspace = std::make_shared<FakeWorkspace>();
    auto input = std::make_shared<FakeInputMonitor>();
    auto screen = std::make_shared<FakeScreenLock>();
    auto clock = std::make_shared<SharedClock>();
    auto observer = ObserverBrowsers::make(workspace, input, screen, clock, fakes.environment());

    std::mutex mutex;
    std::vector<std::pair<double, double>> times;
    auto subscription = observer->didChangeBrowsersUrlInfo().sink([&](const BrowsersUrlInfoPtr& info) {
        std::lock_guard lock(mutex);
        times.emplace_back(info->useTime(), info->nonUseTime());
    });

    std::atomic<bool> done{false};
    // Relaxed: counting must not order the threads for the sanitizer.
    std::atomic<long> rounds{0};
    auto poll = [&](const std::string& resource) {
        int page = 0;
        while (!done.load()) {
            fakes.scripts->printsFor(resource, "https://" + resource + ".test/" + std::to_string(page++ % 4));
            std::vector<std::shared_ptr<FakeTimer>> timers;
            {
                // The newest timers: every older one was cancelled by a restart or a stop.
                std::lock_guard lock(*fakes.timersMutex);
                auto& all = *fakes.timers;
                timers.assign(all.size() > 4 ? all.end() - 4 : all.begin(), all.end());
            }
            for (auto& timer : timers) timer->fire();
            rounds.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread chromiumQueue(poll, "Chrome");
    std::thread firefoxQueue(poll, "Firefox");

    // Bursts of each kind of main-thread event, so that no other event's locking happens to
    // order them with the checks.
    const char* fronts[] = {"chromium", "firefox-esr", "xterm", "chromium", "chromium", "gedit"};
    for (int i = 0; i < 120; ++i) {
        long before = rounds.load(std::memory_order_relaxed);
        workspace->activate(application(fronts[i % 6]));
        for (int k = 0; k < 5; ++k) {
            clock->advance(k == 0 && i % 3 == 0 ? 301 : 1);
            input->press();
        }
        for (int k = 0; k < 5; ++k) screen->lock();
        for (int k = 0; k < 5; ++k) screen->unlock();
        // Both queues take part in every round, however the threads are scheduled.
        while (rounds.load(std::memory_order_relaxed) < before + 4) std::this_thread::yield();
    }
    done.store(true);
    chromiumQueue.join();
    firefoxQueue.join();

    std::lock_guard lock(mutex);
    // How many spans close depends on which browser's check finds its page while in front:
    // the threads' timing, not a rule.
    EXPECT_FALSE(times.empty());
    for (auto [use, nonUse] : times) {
        EXPECT_GE(nonUse, 0.0);
        EXPECT_LE(nonUse, use);
    }
}
