#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <malloc.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <map>
#include <memory>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/atspi/AtspiPageReader.h"
#include "platform/atspi/FakeBrowser.h"
#include "platform/atspi/StallingProxy.h"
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

// A reference the browser gives that names no bus, or another connection than the
// browser's, costs that check alone: nothing is sent to it, the connection is kept, and
// the next check is answered.
TEST_F(AtspiPageReaderTest, AReferenceToNoBusOrAnotherCostsOneCheck) {
    struct Case {
        const char* name;
        std::string documentBus;
    };
    const std::vector<Case> cases = {
        {"an empty bus name", ""},
        {"a malformed bus name", "not..a bus name"},
        {"a unique name of nobody", ":1.99999"},
        {"the bus daemon itself", "org.freedesktop.DBus"},
    };
    FakeBrowser browser(bus_.address());
    auto reader = makeReader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool first : {true, false}) {
            SCOPED_TRACE(first ? "window not yet known" : "window known from the last check");
            // Either no window is known, and the check looks for one, or the window of
            // the last check is asked again.
            browser.set({{"/f/1", !first, "/doc/1"}}, pages);
            ASSERT_EQ(reader->frontPage(fakeBrowser).found, !first);
            browser.set({{"/f/1", true, "/doc/2", c.documentBus}}, pages);
            PageAnswer refused = reader->frontPage(fakeBrowser);
            EXPECT_FALSE(refused.found);
            EXPECT_EQ(refused.text, "no showing page in the active window");
            browser.set({{"/f/1", true, "/doc/3"}}, pages);
            EXPECT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/three.html");
            EXPECT_EQ(browser.otherConnections(), 1);
        }
    }
    EXPECT_EQ(browser.calls("GetApplicationBusAddress"), 1);  // never connected again
}

// Another connection on the bus answers the reader's call before the browser does: its
// reply is not the browser's, and the browser's own answer is the one used.
TEST_F(AtspiPageReaderTest, TakesAReplyOnlyFromTheConnectionAsked) {
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/1"}}, pages);
    browser.setForgedAddress("http://forged.example/");
    auto reader = makeReader();
    for (int check = 0; check < 5; ++check) {
        SCOPED_TRACE(check);
        EXPECT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/one.html");
    }
    EXPECT_GE(browser.calls("GetAttributes"), 5);
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// What the allocator has handed out and not been given back.
std::size_t bytesInUse() {
    struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A window list of a million entries (a reply of about 32 MB): the check reads what it
// needs of it, its peak is about the message itself, and nothing of it stays.
TEST_F(AtspiPageReaderTest, AMillionElementReplyKeepsMemoryBounded) {
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/1"}}, pages);
    browser.setExtraFrames(1'000'000);
    auto reader = makeReader(10s, 10s, 10s);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    long before = statusKilobytes("VmRSS:");
    std::size_t heldBefore = bytesInUse();
    PageAnswer answer = reader->frontPage(fakeBrowser);
    long peak = statusKilobytes("VmHWM:");
    std::size_t heldAfter = bytesInUse();
    EXPECT_EQ(answer.text, "http://localhost/one.html");
    // The fake browser's own copy of the reply counts here too: about 32 MB of the peak.
    EXPECT_LT(peak - before, 100 * 1024) << "peak " << peak << " kB from " << before << " kB";
    EXPECT_LT(heldAfter, heldBefore + (1u << 20)) << "held " << heldAfter << " bytes after " << heldBefore;
}

// The bus sends half of an answer and then nothing, with the connection left open: that
// check ends at its budget, and the next one is answered.
TEST_F(AtspiPageReaderTest, HalfAMessageThenSilenceCostsOneCheck) {
    QTemporaryDir dir;
    std::string busPath = bus_.address().toStdString();
    busPath = busPath.substr(busPath.find("path=") + 5, busPath.find(',') - busPath.find("path=") - 5);
    testsupport::StallingProxy proxy(dir.filePath("proxy").toStdString(), busPath);
    ::setenv("AT_SPI_BUS_ADDRESS", proxy.address().c_str(), 1);
    FakeBrowser browser(bus_.address());
    browser.set({{"/f/1", true, "/doc/1"}}, pages);
    auto reader = makeReader(10s, 300ms, 300ms);
    ASSERT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/one.html");
    proxy.stallNextAnswer();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader->frontPage(fakeBrowser).found);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
    for (int check = 0; check < 3; ++check) {
        SCOPED_TRACE(check);
        EXPECT_EQ(reader->frontPage(fakeBrowser).text, "http://localhost/one.html");
    }
}

// Addresses that lead nowhere cost one check its budget at most, and start nothing.
TEST_F(AtspiPageReaderTest, AnAddressThatLeadsNowhereCostsOneBudget) {
    QTemporaryDir dir;
    std::vector<int> sockets;
    // Ten sockets whose queue is full, so that a connection is never taken, and ten that
    // take it and never say a word.
    std::string full, silent;
    for (int socket = 0; socket < 20; ++socket) {
        std::string path = dir.filePath("dead" + QString::number(socket)).toStdString();
        bool queueFull = socket < 10;
        sockets.push_back(testsupport::listeningSocket(path, queueFull ? 0 : 16));
        if (queueFull) {
            for (int waiting = 0; waiting < 8; ++waiting) {
                int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
                sockets.push_back(client);
                if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) break;
            }
        }
        std::string& list = queueFull ? full : silent;
        list += (list.empty() ? "unix:path=" : ";unix:path=") + path;
    }
    const std::string started = dir.filePath("started").toStdString();
    struct Case {
        const char* name;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"ten sockets that never take a connection", full},
        {"ten sockets that take it and never answer", silent},
        {"a program to start", "unixexec:path=/usr/bin/touch,argv0=touch,argv1=" + started},
        {"a host to look up", "tcp:host=orvelin-nowhere.invalid,port=1"},
        {"no address", "nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("AT_SPI_BUS_ADDRESS", c.address.c_str(), 1);
        auto reader = makeReader(10s, 300ms, 300ms);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(reader->frontPage(fakeBrowser).found);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 600ms);
    }
    struct stat info {};
    EXPECT_NE(::stat(started.c_str(), &info), 0) << "a program was started for the bus";
    for (int fd : sockets) ::close(fd);
}

}  // namespace
