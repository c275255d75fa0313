/*
 * Talks to Sway over its i3-compatible IPC socket. swayRequest sends one header-only message and
 * reads the reply, with all reads and writes sharing a single 500 ms deadline. swayWindows sends
 * get_tree and hands the reply to swayWindowsOfTree, which repairs the UTF-8, parses the JSON and
 * walks it with collect. Socket owns the descriptor, so every early return closes it, and any
 * failure along the way yields no list rather than a partial one.
 */
#include "platform/wayland/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/strings/Strings.h"

namespace wayland {

namespace {

// The i3 IPC magic that opens each message header: six bytes, sent and compared without a
// terminating NUL.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kGetTree = 4;
// 16 << 20 is 16 MiB (16,777,216 bytes); a reply header that announces more is refused before any
// buffer is allocated.
constexpr std::uint32_t kMaxReply = 16u << 20;
// Bounds collect's recursion so that a deeply nested tree cannot exhaust the stack.
constexpr int kMaxDepth = 64;
constexpr auto kTimeOut = std::chrono::milliseconds(500);

// Closes the descriptor on destruction, so each early return of swayRequest releases it; a
// negative fd from a failed socket() is not closed.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads or writes all of the buffer before the deadline.
bool transfer(int fd, char* data, size_t size, bool writing, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        // The time left is worked out again each round, so one deadline covers all partial reads
        // and writes: with 500 ms in total and 300 ms spent, poll waits at most 200 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        // An interrupted poll retries with the time that remains; a timeout (0) or any other error
        // fails the whole transfer.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a recv of 0 means Sway closed the
        // connection and counts as failure.
        ssize_t n = writing ? send(fd, data, size, MSG_NOSIGNAL) : recv(fd, data, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void collect(const QJsonObject& node, int depth, std::vector<SwayWindow>& windows) {
    // Subtrees deeper than kMaxDepth are skipped without error, and the windows found above them
    // are kept.
    if (depth > kMaxDepth) return;
    // Only nodes whose app_id is a string become windows; other nodes are still walked for their
    // children.
    if (node.value(QLatin1String("app_id")).isString()) {
        SwayWindow window;
        window.appId = node.value(QLatin1String("app_id")).toString().toStdString();
        double pid = node.value(QLatin1String("pid")).toDouble(0);
        // JSON numbers arrive as doubles, so a missing, negative or out-of-range pid (for example
        // -1 or 2^32) becomes 0, which processOfToplevel treats as no process.
        window.pid = pid > 0 && pid < 4294967296.0 ? static_cast<std::uint32_t>(pid) : 0;
        window.focused = node.value(QLatin1String("focused")).toBool(false);
        windows.push_back(window);
    }
    // Tiled children are walked before floating ones, so windows come out in tree order.
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const auto& child : node.value(QLatin1String(key)).toArray()) {
            if (child.isObject()) collect(child.toObject(), depth + 1, windows);
        }
    }
}

}  // namespace

std::optional<std::vector<SwayWindow>> swayWindowsOfTree(const std::string& json) {
    // Sway passes a client's app id and title through as the client sent them, and Qt's
    // reader refuses a whole document for one ill-formed byte: one odd window would hide
    // every other window's process.
    const std::string text = strings::validUtf8(json);
    QJsonParseError error{};
    // fromRawData does not copy, so text must outlive the parse; it does, as a local of this
    // function.
    auto document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    std::vector<SwayWindow> windows;
    collect(document.object(), 0, windows);
    return windows;
}

std::optional<std::vector<SwayWindow>> swayWindows(const std::string& socketPath) {
    auto reply = swayRequest(kGetTree, socketPath);
    if (!reply) return std::nullopt;
    return swayWindowsOfTree(*reply);
}

std::optional<std::string> swayRequest(std::uint32_t type, const std::string& socketPath) {
    std::string path = socketPath;
    if (path.empty()) {
        const char* env = std::getenv("SWAYSOCK");
        if (!env || !*env) return std::nullopt;
        path = env;
    }
    sockaddr_un address{};
    // sun_path needs room for the terminating NUL, so a path as long as the array is refused
    // rather than truncated.
    if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so that transfer's poll enforces the deadline instead of a blocking call.
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) return std::nullopt;
    // A local socket connects at once or refuses; it does not stay pending.
    if (connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return std::nullopt;

    auto deadline = std::chrono::steady_clock::now() + kTimeOut;
    // 14 bytes: the 6 magic bytes, then the payload length and the message type as 32-bit integers
    // in host byte order; the length is 0 because no payload is sent.
    char header[14];
    std::memcpy(header, kMagic, 6);
    std::uint32_t fields[2] = {0, type};
    std::memcpy(header + 6, fields, sizeof(fields));
    if (!transfer(socket.fd(), header, sizeof(header), true, deadline)) return std::nullopt;
    // The same buffer receives the reply's header.
    if (!transfer(socket.fd(), header, sizeof(header), false, deadline)) return std::nullopt;
    std::memcpy(fields, header + 6, sizeof(fields));
    // The reply must carry the magic and echo the request's type, and its length is checked before
    // the string is allocated.
    if (std::memcmp(header, kMagic, 6) != 0 || fields[1] != type || fields[0] > kMaxReply) return std::nullopt;
    std::string reply(fields[0], '\0');
    if (!transfer(socket.fd(), reply.data(), reply.size(), false, deadline)) return std::nullopt;
    return reply;
}

}  // namespace wayland
