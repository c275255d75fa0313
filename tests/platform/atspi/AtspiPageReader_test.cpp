#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/atspi/AtspiPageReader.h"
#include "platform/atspi/FakeBrowser.h"
#include "platform/dbus/PrivateBus.h"

using atspi::AtspiPageReader;
using atspi::PageAnswer;
using testsupport::FakeBrowser;
using testsupport::fakeBrowser;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<AtspiPageReader> makeReader(std::chrono::milliseconds idle = 10s, std::chrono::milliseconds budget = 1500ms,
                                            std::chrono::milliseconds callTimeout = 400ms) {
    return std::make_unique<AtspiPageReader>(idle, budget, callTimeout, testsupport::isThisProcess);
}

// The reader finds the bus through the variable, as libatspi does.
class AtspiPageReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("AT_SPI_BUS_ADDRESS", bus_.address().toUtf8().constData(), 1); }
    void TearDown() override { ::unsetenv("AT_SPI_BUS_ADDRESS"); }

    testsupport::PrivateBus bus_;
};

const FakeBrowser::Documents pages = {
    {"/doc/1", {{"URI", "http://localhost/one.html"}}},
    {"/doc/2", {{"URI", "http://localhost/two.html"}}},
    {"/doc/3", {{"DocURL", "http://localhost/three.html"}}},
};

// One reader through a browser's day: the answer follows the active window and the page it
// shows, also when the remembered window or page is no longer the one in front.
TEST_F(AtspiPageReaderTest, FollowsTheActiveWindowAndThePageItShows) {
    FakeBrowser browser(bus_.address());
    auto reader = makeReader();
    struct Step {
        const char* what;
        std::vector<FakeBrowser::Frame> frames;
        PageAnswer expected;
    };
    const std::vector<Step> steps = {
        {"first window in front", {{"/f/1", true, "/doc/1"}, {"/f/2", false, "/doc/2"}}, {true, "http://localhost/one.html"}},
        {"nothing moved", {{"/f/1", true, "/doc/1"}, {"/f/2", false, "/doc/2"}}, {true, "http://localhost/one.html"}},
        {"second window in front", {{"/f/1", false, "/doc/1"}, {"/f/2", true, "/doc/2"}}, {true, "http://localhost/two.html"}},
        {"another tab in that window", {{"/f/1", false, "/doc/1"}, {"/f/2", true, "/doc/3"}}, {true, "http://localhost/three.html"}},
        {"back to its first tab", {{"/f/1", false, "/doc/1"}, {"/f/2", true, "/doc/2"}}, {true, "http://localhost/two.html"}},
        {"no page shown", {{"/f/1", false, "/doc/1"}, {"/f/2", true, ""}}, {false, "no showing page in the active window"}},
        {"no window active", {{"/f/1", false, "/doc/1"}, {"/f/2", false, "/doc/2"}}, {false, "no active window of " + fakeBrowser}},
        {"first window again", {{"/f/1", true, "/doc/1"}, {"/f/2", false, "/doc/2"}}, {true, "http://localhost/one.html"}},
    };
    for (const Step& step : steps) {
        browser.set(step.frames, pages);
        PageAnswer answer = reader->frontPage(fakeBrowser);
        EXPECT_EQ(answer.found, step.expected.found) << step.what;
        EXPECT_EQ(answer.text, step.expected.text) << step.what;
    }
    // The application's process was looked up once, on one connection kept throughout.
    EXPECT_EQ(browser.calls("GetApplicationBusAddress"), 1);
    EXPECT_EQ(reader->openConnections(), 1u);
    EXPECT_EQ(browser.otherConnections(), 1);
}

TEST_F(AtspiPageReaderTest, TellsWhyThereIsNoAddress) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> attributes;
        PageAnswer expected;
    };
    const std::vector<Case> cases = {
        {"Chromium's blank page", {{"URI", ""}}, {true, "about:blank"}},
        {"Firefox's address", {{"DocURL", "https://example.org/"}}, {true, "https://example.org/"}},
        {"an inline-data page", {{"MimeType", "text/html"}}, {false, "the page has no address"}},
        {"an address past the limit", {{"URI", std::string(AtspiPageReader::addressLimit + 1, 'a')}},
         {false, "the address is longer than 2097152 bytes"}},
    };
    FakeBrowser browser(bus_.address());
    for (const Case& c : cases) {
        browser.set({{"/f/1", true, "/doc/1"}}, {{"/doc/1", c.attributes}});
        auto reader = makeReader();
        PageAnswer answer = reader->frontPage(fakeBrowser);
        EXPECT_EQ(answer.found, c.expected.found) << c.what;
        EXPECT_EQ(answer.text, c.expected.text) << c.what;
    }
    auto reader = makeReader();
    PageAnswer other = reader->frontPage("not-this-browser");
    EXPECT_FALSE(other.found);
    EXPECT_EQ(other.text, "no accessible application of not-this-browser");
}

// One connection per application, given up once checks stop, and none left on the bus.
TEST_F(AtspiPageReaderTest, ClosesTheConnectionWhenChecksStop) {
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/1"}}, pages);
    auto reader = makeReader(300ms);
    for (int check = 0; check < 3; ++check) EXPECT_TRUE(reader->frontPage(fakeBrowser).found);
    EXPECT_EQ(browser.otherConnections(), 1);
    for (int wait = 0; wait < 100 && reader->openConnections() > 0; ++wait) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(reader->openConnections(), 0u);
    EXPECT_EQ(browser.otherConnections(), 0);
    // The next check connects again.
    EXPECT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/one.html");
    EXPECT_EQ(browser.otherConnections(), 1);
}

// A bus that went away is left, and the next check reaches the bus that came after it.
TEST_F(AtspiPageReaderTest, LeavesABusThatWentAway) {
    auto reader = makeReader();
    auto first = std::make_unique<testsupport::PrivateBus>();
    ::setenv("AT_SPI_BUS_ADDRESS", first->address().toUtf8().constData(), 1);
    {
        FakeBrowser browser(first->address());
        browser.set({{"/f/1", true, "/doc/1"}}, pages);
        EXPECT_TRUE(reader->frontPage(fakeBrowser).found);
    }
    first.reset();
    ::setenv("AT_SPI_BUS_ADDRESS", bus_.address().toUtf8().constData(), 1);
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/2"}}, pages);
    EXPECT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/two.html");

    ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/orvelin-no-bus", 1);
    auto none = makeReader();
    PageAnswer answer = none->frontPage(fakeBrowser);
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.text, "no accessibility bus");
}

// A browser that takes the questions and never answers costs a check its budget, no more.
TEST_F(AtspiPageReaderTest, GivesUpOnABrowserThatDoesNotAnswer) {
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/1"}}, pages);
    browser.setSilent(true);
    auto reader = makeReader(10s, 300ms, 100ms);
    auto start = std::chrono::steady_clock::now();
    PageAnswer answer = reader->frontPage(fakeBrowser);
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.text, "the accessibility bus gave no answer in time");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    browser.setSilent(false);
    EXPECT_TRUE(reader->frontPage(fakeBrowser).found);
}

}  // namespace
