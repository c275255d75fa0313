#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/atspi/KeptReaderClient.h"
#include "platform/atspi/ReaderSocket.h"

using atspi::KeptReaderClient;

namespace {

// A session of its own, so no reader of another test or of the desktop answers.
void privateSession(const std::string& tag) {
    std::string bus = "unix:path=/nonexistent/orvelin-test-" + std::to_string(::getpid()) + "-" + tag;
    ::setenv("AT_SPI_BUS_ADDRESS", bus.c_str(), 1);
}

// An answer with the end the reader puts after it.
std::string ended(const std::string& answer) { return answer + atspi_reader::answerEnd; }

// Stands in for the reader: holds the socket's name and answers every connection with the
// same bytes (or, with `answer` empty, closes it; with `silent`, keeps it open unanswered;
// with `keepOpen`, answers and keeps it open, as a reader does until it gets to its close).
class FakeReader {
public:
    FakeReader(const std::string& application, std::string answer, bool silent = false, bool keepOpen = false)
        : answer_(std::move(answer)), silent_(silent), keepOpen_(keepOpen) {
        socklen_t length = 0;
        sockaddr_un address = atspi_reader::socketAddress(application, length);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(listener_, 4) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeReader() {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    bool bound = false;
    std::atomic<int> connections{0};

private:
    void serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections;
            if (silent_) {
                held_.push_back(fd);
                continue;
            }
            if (!answer_.empty()) (void)!::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            if (keepOpen_) {
                held_.push_back(fd);
                continue;
            }
            ::close(fd);
        }
    }
    std::string answer_;
    bool silent_;
    bool keepOpen_;
    int listener_ = -1;
    std::vector<int> held_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(KeptReaderClient, TakesTheKeptReadersAnswer) {
    privateSession("answers");
    struct Case {
        const char* name;
        std::string reply;
        bool found;
        std::string text;
        int connections;
    };
    const Case cases[] = {
        {"address", "0https://a.test/page?q=1", true, "https://a.test/page?q=1", 1},
        {"address with its end", ended("0https://a.test/page?q=1"), true, "https://a.test/page?q=1", 1},
        {"empty address", "0", true, "", 1},
        {"reason", "1no active window of fake", false, "no active window of fake", 1},
        {"unknown status", "?https://a.test/", false, "the reader's answer is no address", 1},
        // A reader that is just ending closes without a word; asked again, then given up.
        {"closed without answer", "", false, "the accessibility reader did not start", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReader reader("fake-browser", c.reply);
        ASSERT_TRUE(reader.bound);
        KeptReaderClient client("/nonexistent/orvelin_atspi_reader");
        atspi::PageAnswer answer = client.frontPage("fake-browser");
        EXPECT_EQ(answer.found, c.found);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(reader.connections.load(), c.connections);
    }
}

// The answer's end says it is whole: the check goes on without waiting for the close, which
// a reader on a busy machine may make long after its answer.
TEST(KeptReaderClient, TakesAnEndedAnswerWithoutWaitingForTheClose) {
    privateSession("ended");
    struct Case {
        const char* name;
        std::string reply;
        bool found;
        std::string text;
    };
    const Case cases[] = {
        {"address", ended("0https://a.test/"), true, "https://a.test/"},
        {"empty address", ended("0"), true, ""},
        {"reason", ended("1no active window of fake"), false, "no active window of fake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReader reader("fake-browser", c.reply, false, true);
        ASSERT_TRUE(reader.bound);
        KeptReaderClient client("/nonexistent/orvelin_atspi_reader", std::chrono::milliseconds(1000));
        atspi::PageAnswer answer = client.frontPage("fake-browser");
        EXPECT_EQ(answer.found, c.found);
        EXPECT_EQ(answer.text, c.text);
    }
}

TEST(KeptReaderClient, GivesUpOnAReaderThatDoesNotAnswerInTime) {
    privateSession("silent");
    FakeReader reader("fake-browser", "", true);
    ASSERT_TRUE(reader.bound);
    KeptReaderClient client("/nonexistent/orvelin_atspi_reader", std::chrono::milliseconds(100));
    atspi::PageAnswer answer = client.frontPage("fake-browser");
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.text, "the reader gave no answer within 100 ms");
}

// The real reader, in a session without an accessibility bus: started by the first question,
// it answers why there is no page and ends; the process started for it is reaped at once and
// the reader is no child of the asking process.
TEST(KeptReaderClient, StartsTheReaderWhenNoneRunsAndLeavesNoChild) {
    privateSession("real-reader");
    KeptReaderClient client(ORVELIN_BINARY_DIR "/orvelin_atspi_reader");
    for (int question = 0; question < 2; ++question) {
        atspi::PageAnswer answer = client.frontPage("fake-browser");
        EXPECT_FALSE(answer.found);
        EXPECT_EQ(answer.text, "no accessibility bus");
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    // A session of its own: the reader above may still be giving up its name.
    privateSession("missing-reader");
    KeptReaderClient missing("/nonexistent/orvelin_atspi_reader");
    atspi::PageAnswer answer = missing.frontPage("fake-browser");
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.text, "the accessibility reader could not be started: No such file or directory");
}

}  // namespace
