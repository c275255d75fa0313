#include "platform/atspi/KeptReaderClient.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atspi/ReaderSocket.h"

extern char** environ;

namespace atspi {

namespace {

// The descriptor number the reader is told to listen on.
constexpr int listenerInReader = 3;

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int connectToReader(const sockaddr_un& address, socklen_t length) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Start { started, nameTaken, failed };

// Binds the name here, connects to it (the question waits in the backlog, so a reader that
// ends at once still answers it) and hands the listening socket to a new reader as
// descriptor 3. The reader leaves its first process at once (so it is reaped here without
// waiting on the reader's work) and lives on in a session of its own, owned by nobody.
Start startReader(const std::string& readerPath, const std::string& application, const sockaddr_un& address,
                  socklen_t length, Descriptor& connection, std::string& failure) {
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.fd < 0) {
        failure = std::strerror(errno);
        return Start::failed;
    }
    if (::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(listener.fd, 16) != 0)
        return Start::nameTaken;
    connection.fd = connectToReader(address, length);
    if (connection.fd < 0) {
        failure = std::strerror(errno);
        return Start::failed;
    }
    // dup2 onto itself would keep close-on-exec set.
    if (listener.fd == listenerInReader) {
        int moved = ::fcntl(listener.fd, F_DUPFD_CLOEXEC, listenerInReader + 1);
        if (moved < 0) {
            failure = std::strerror(errno);
            return Start::failed;
        }
        ::close(listener.fd);
        listener.fd = moved;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int standard = 0; standard < 3; ++standard)
        posix_spawn_file_actions_addopen(&actions, standard, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, listener.fd, listenerInReader);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::string fd = std::to_string(listenerInReader);
    const char* argv[] = {readerPath.c_str(), "--listen-fd", fd.c_str(), application.c_str(), nullptr};
    pid_t child = -1;
    int spawned = ::posix_spawn(&child, readerPath.c_str(), &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        failure = "the accessibility reader could not be started: " + std::string(std::strerror(spawned));
        ::close(connection.fd);
        connection.fd = -1;
        return Start::failed;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return Start::started;
}

// The reader's whole answer; none when it closed without one (it was ending just then).
std::optional<std::string> readAnswer(int fd, std::chrono::steady_clock::time_point deadline, bool& timedOut) {
    std::string answer;
    char buffer[65536];
    while (answer.size() <= atspi_reader::addressLimit + 1) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            return std::nullopt;
        }
        pollfd ready{fd, POLLIN, 0};
        int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) continue;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
        // The whole answer is in: no need to wait for the reader's close.
        if (auto end = answer.find(atspi_reader::answerEnd, answer.size() - static_cast<std::size_t>(n));
            end != std::string::npos) {
            answer.resize(end);
            break;
        }
    }
    if (answer.empty()) return std::nullopt;
    return answer;
}

}  // namespace

KeptReaderClient::KeptReaderClient(std::string readerPath, std::chrono::milliseconds timeout)
    : readerPath_(std::move(readerPath)), timeout_(timeout) {}

PageAnswer KeptReaderClient::frontPage(const std::string& application) {
    socklen_t length = 0;
    const sockaddr_un address = atspi_reader::socketAddress(application, length);
    const auto deadline = std::chrono::steady_clock::now() + timeout_;

    for (int attempt = 0; attempt < 3; ++attempt) {
        Descriptor connection(connectToReader(address, length));
        if (connection.fd < 0) {
            std::string failure;
            Start start = startReader(readerPath_, application, address, length, connection, failure);
            if (start == Start::failed) return {false, failure};
            if (start == Start::nameTaken) {
                // Another check is starting the reader just now.
                ::usleep(20 * 1000);
                connection.fd = connectToReader(address, length);
                if (connection.fd < 0) continue;
            }
        }
        if (!atspi_reader::peerIsSameUser(connection.fd)) return {false, "the reader's socket belongs to another user"};
        bool timedOut = false;
        std::optional<std::string> answer = readAnswer(connection.fd, deadline, timedOut);
        if (timedOut) return {false, "the reader gave no answer within " + std::to_string(timeout_.count()) + " ms"};
        if (!answer) continue;
        std::string text = answer->substr(1);
        if ((*answer)[0] == atspi_reader::answerReason) return {false, text};
        if ((*answer)[0] != atspi_reader::answerAddress) return {false, "the reader's answer is no address"};
        if (text.size() > atspi_reader::addressLimit)
            return {false, "the address is longer than " + std::to_string(atspi_reader::addressLimit) + " bytes"};
        return {true, text};
    }
    return {false, "the accessibility reader did not start"};
}

}  // namespace atspi
