// Prints the address of the web page shown in the active window of a browser, read over
// the accessibility bus. Takes the browser's executable name; exits with 1 and a reason on
// standard error when the browser has no active window or no page.
//
// The bus is read by `orvelin_atspi_reader`, which stays running for that browser and
// session: a check costs one local round trip instead of a new process with a new bus
// connection and a fresh look at the browser's tree. The first check starts it.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atspi/tools/ReaderSocket.h"

namespace {

int connectToReader(const sockaddr_un& address, socklen_t length) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readerPath() {
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "orvelin_atspi_reader";
    std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "orvelin_atspi_reader";
}

// Binds the socket here, so connections made meanwhile wait in its backlog, and hands it
// to a reader in a session of its own: the script runner ends the check's process group,
// and the reader must outlive it. False when another process holds the name already.
bool startReader(const std::string& browser, const sockaddr_un& address, socklen_t length) {
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0) return false;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0) {
        ::close(listener);
        return false;
    }
    std::string path = readerPath();
    std::string fd = std::to_string(listener);
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        if (::chdir("/") != 0) ::_exit(127);
        // Nothing of the runner's: it waits for its pipes to close.
        int null = ::open("/dev/null", O_RDWR);
        for (int standard = 0; standard < 3; ++standard) ::dup2(null, standard);
        ::close_range(3, static_cast<unsigned>(listener) - 1, 0);
        ::close_range(static_cast<unsigned>(listener) + 1, ~0u, 0);
        ::execl(path.c_str(), path.c_str(), "--listen-fd", fd.c_str(), browser.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(listener);
    if (child < 0) return false;
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return true;
}

// The reader's answer; false when it closed without one (it was ending just then).
bool readAnswer(int fd, char& status, std::string& text) {
    std::string answer;
    char buffer[65536];
    while (answer.size() <= atspi_reader::addressLimit + 1) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (answer.empty()) return false;
    status = answer[0];
    text = answer.substr(1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXECUTABLE-NAME\n", argv[0]);
        return 2;
    }
    const std::string browser = argv[1];
    socklen_t length = 0;
    const sockaddr_un address = atspi_reader::socketAddress(browser, length);

    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = connectToReader(address, length);
        if (fd < 0) {
            if (!startReader(browser, address, length)) ::usleep(20 * 1000);
            fd = connectToReader(address, length);
            if (fd < 0) continue;
        }
        if (!atspi_reader::peerIsSameUser(fd)) {
            ::close(fd);
            std::fprintf(stderr, "the reader's socket belongs to another user\n");
            return 1;
        }
        char status = 0;
        std::string text;
        bool answered = readAnswer(fd, status, text);
        ::close(fd);
        if (!answered) continue;
        if (status == atspi_reader::answerAddress && !text.empty() && text.size() <= atspi_reader::addressLimit) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
            return 0;
        }
        std::fprintf(stderr, "%s\n", status == atspi_reader::answerReason ? text.c_str() : "the reader's answer is no address");
        return 1;
    }
    std::fprintf(stderr, "the accessibility reader did not start\n");
    return 1;
}
