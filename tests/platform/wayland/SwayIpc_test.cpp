#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/wayland/SwayIpc.h"

using wayland::SwayWindow;

namespace {

// A stand-in for Sway's IPC socket that answers one request with the given bytes.
class FakeSway {
public:
    explicit FakeSway(std::string answer, bool answerAtAll = true) {
        path_ = dir_.filePath("sway-ipc.sock").toStdString();
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path_.c_str());
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 1);
        server_ = std::thread([this, answer = std::move(answer), answerAtAll] {
            int client = accept(listener_, nullptr, nullptr);
            char request[14];
            if (client < 0 || recv(client, request, sizeof(request), MSG_WAITALL) != sizeof(request)) return;
            if (answerAtAll) send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            char rest;
            recv(client, &rest, 1, 0);  // until the reader hangs up
            close(client);
        });
    }
    ~FakeSway() {
        shutdown(listener_, SHUT_RDWR);
        server_.join();
        close(listener_);
    }
    const std::string& path() const { return path_; }

    // Sway's reply framing: magic, payload length, message type (4, the tree).
    static std::string reply(const std::string& payload, std::uint32_t declaredLength = UINT32_MAX) {
        std::uint32_t fields[2] = {declaredLength == UINT32_MAX ? static_cast<std::uint32_t>(payload.size()) : declaredLength, 4};
        return std::string("i3-ipc") + std::string(reinterpret_cast<const char*>(fields), sizeof(fields)) + payload;
    }

private:
    QTemporaryDir dir_;
    std::string path_;
    int listener_ = -1;
    std::thread server_;
};

const char* kTree = R"({"type":"root","nodes":[{"type":"output","nodes":[{"type":"workspace",
  "nodes":[{"type":"con","app_id":"foot","pid":4100,"focused":false},
           {"type":"con","nodes":[{"type":"con","app_id":"foot","pid":4200,"focused":true}]},
           {"type":"con","app_id":null,"pid":4300,"window_properties":{"class":"XTerm"}}],
  "floating_nodes":[{"type":"floating_con","app_id":"org.example.Viewer","pid":4400}]}]}]})";

}  // namespace

TEST(SwayIpc, TheTreeGivesEveryNativeWindowWithItsProcessAndFocus) {
    FakeSway sway(FakeSway::reply(kTree));
    auto windows = wayland::swayWindows(sway.path());
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 3u);  // the X window (no app id) is not one of them
    EXPECT_EQ((*windows)[0].appId, "foot");
    EXPECT_EQ((*windows)[0].pid, 4100u);
    EXPECT_FALSE((*windows)[0].focused);
    EXPECT_EQ((*windows)[1].pid, 4200u);
    EXPECT_TRUE((*windows)[1].focused);
    EXPECT_EQ((*windows)[2].appId, "org.example.Viewer");
}

TEST(SwayIpc, AnswersThatCannotBeTrustedGiveNoTree) {
    struct Case {
        const char* name;
        std::string answer;
        bool answerAtAll;
    };
    for (const Case& c : {
             Case{"not json", FakeSway::reply("{\"nodes\":["), true},
             Case{"no object", FakeSway::reply("[1,2]"), true},
             Case{"wrong magic", "i3-xyz" + FakeSway::reply("{}").substr(6), true},
             Case{"claims a gigabyte", FakeSway::reply("{}", 1u << 30), true},
             Case{"cut short", FakeSway::reply("{}", 200), true},
             Case{"never answers", "", false},
         }) {
        SCOPED_TRACE(c.name);
        FakeSway sway(c.answer, c.answerAtAll);
        auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(wayland::swayWindows(sway.path()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
    // Nesting beyond any real tree is cut, not followed.
    std::string nested = "{\"app_id\":\"top\",\"pid\":1";
    for (int i = 0; i < 200; ++i) nested += ",\"nodes\":[{\"app_id\":\"deep\",\"pid\":2";
    for (int i = 0; i < 200; ++i) nested += "}]";
    nested += "}";
    auto windows = wayland::swayWindowsOfTree(nested);
    ASSERT_TRUE(windows);
    EXPECT_LE(windows->size(), 66u);
    EXPECT_EQ(windows->front().appId, "top");
}

TEST(SwayIpc, AnIllFormedNameSpoilsOnlyItsOwnWindow) {
    struct Case {
        const char* name;
        std::string appId;     // as the client set it, in the tree's text
        std::string readAppId;  // as read
    };
    const Case cases[] = {
        {"Latin-1 byte", "caf\xe9", "caf\xef\xbf\xbd"},
        {"cut sequence", "app\xe2\x82", "app\xef\xbf\xbd"},
        {"surrogate", "\xed\xa0\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},
        {"well-formed", "caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tree = R"({"nodes":[{"app_id":")" + c.appId + R"(","pid":10,"name":")" + c.appId +
                           R"("},{"app_id":"foot","pid":20,"focused":true}]})";
        FakeSway sway(FakeSway::reply(tree));
        auto windows = wayland::swayWindows(sway.path());
        ASSERT_TRUE(windows);
        ASSERT_EQ(windows->size(), 2u);
        EXPECT_EQ((*windows)[0].appId, c.readAppId);
        EXPECT_EQ((*windows)[0].pid, 10u);
        EXPECT_EQ((*windows)[1].appId, "foot");
        EXPECT_EQ((*windows)[1].pid, 20u);
        EXPECT_TRUE((*windows)[1].focused);
    }
}

TEST(SwayIpc, WithoutSwayThereIsNoTree) {
    const char* old = std::getenv("SWAYSOCK");
    std::string saved = old ? old : "";
    unsetenv("SWAYSOCK");
    EXPECT_FALSE(wayland::swayWindows());
    setenv("SWAYSOCK", "/nonexistent/sway-ipc.sock", 1);
    EXPECT_FALSE(wayland::swayWindows());
    if (old) setenv("SWAYSOCK", saved.c_str(), 1);
    else unsetenv("SWAYSOCK");
}
