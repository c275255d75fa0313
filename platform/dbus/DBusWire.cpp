#include "platform/dbus/DBusWire.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace dbuswire {

namespace {

constexpr char nativeOrder = std::endian::native == std::endian::little ? 'l' : 'B';
constexpr std::uint8_t noAutoStart = 0x2;
enum Field : std::uint8_t { path = 1, interface = 2, member = 3, errorName = 4, replySerial = 5, destination = 6,
                            signature = 8 };

std::size_t padded(std::size_t n, std::size_t alignment) { return (n + alignment - 1) / alignment * alignment; }

std::uint32_t u32At(std::string_view bytes, std::size_t at, bool bigEndian) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    bool swap = bigEndian != (std::endian::native == std::endian::big);
    return swap ? __builtin_bswap32(value) : value;
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

bool waitFor(int socket, short events, Clock::time_point deadline) {
    pollfd p{socket, events, 0};
    int ready;
    do ready = ::poll(&p, 1, millisecondsUntil(deadline));
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            char hex[3] = {value[i + 1], value[i + 2], 0};
            char* end = nullptr;
            long byte = std::strtol(hex, &end, 16);
            if (end == hex + 2) {
                out.push_back(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        out.push_back(value[i]);
    }
    return out;
}

// A connected, non-blocking socket; -1 when it cannot be had in time.
int connectTo(const SocketAddress& address, std::chrono::milliseconds timeout) {
    sockaddr_un socketName{};
    socketName.sun_family = AF_UNIX;
    std::size_t offset = address.abstract ? 1 : 0;
    if (address.name.empty() || address.name.size() + offset >= sizeof socketName.sun_path) return -1;
    std::memcpy(socketName.sun_path + offset, address.name.data(), address.name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + address.name.size() +
                                         (address.abstract ? 0 : 1));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A unix socket connects at once or waits for room in the listener's queue: this long at most.
    timeval wait{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int connected;
    do connected = ::connect(fd, reinterpret_cast<sockaddr*>(&socketName), length);
    while (connected < 0 && errno == EINTR);
    if (connected < 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The server's one line of the authentication, without its "\r\n".
std::optional<std::string> readLine(int socket, Clock::time_point deadline) {
    std::string line;
    while (line.size() < 512) {
        char c;
        ssize_t n = ::recv(socket, &c, 1, 0);
        if (n == 1) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            line.push_back(c);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket, POLLIN, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

bool BodyReader::need(std::size_t bytes) {
    if (ok_ && position_ <= data_.size() && data_.size() - position_ >= bytes) return true;
    ok_ = false;
    return false;
}

void BodyReader::align(std::size_t alignment) {
    std::size_t to = padded(position_, alignment);
    if (need(to - position_)) position_ = to;
}

void BodyReader::seek(std::size_t position) {
    if (ok_ && position <= data_.size()) position_ = position;
    else ok_ = false;
}

std::uint8_t BodyReader::byte() {
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(data_[position_++]);
}

std::uint32_t BodyReader::u32() {
    align(4);
    if (!need(4)) return 0;
    std::uint32_t value = u32At(data_, position_, bigEndian_);
    position_ += 4;
    return value;
}

std::string_view BodyReader::text(std::size_t length) {
    if (!need(length + 1) || data_[position_ + length] != '\0') {
        ok_ = false;
        return {};
    }
    std::string_view text = data_.substr(position_, length);
    position_ += length + 1;
    return text;
}

std::string_view BodyReader::string() { return text(u32()); }

std::string_view BodyReader::signature() { return text(byte()); }

std::size_t BodyReader::array(std::size_t elementAlignment) {
    std::uint32_t length = u32();
    align(elementAlignment);
    if (!need(length)) return position_;
    return position_ + length;
}

std::vector<SocketAddress> socketAddresses(const std::string& address) {
    std::vector<SocketAddress> found;
    std::size_t start = 0;
    while (start <= address.size()) {
        std::size_t end = std::min(address.find(';', start), address.size());
        std::string_view entry = std::string_view(address).substr(start, end - start);
        start = end + 1;
        if (entry.substr(0, 5) != "unix:") continue;
        entry.remove_prefix(5);
        std::optional<SocketAddress> socket;
        while (!entry.empty()) {
            std::string_view pair = entry.substr(0, entry.find(','));
            entry.remove_prefix(std::min(entry.size(), pair.size() + 1));
            std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) continue;
            std::string_view key = pair.substr(0, equals);
            std::string value = unescaped(pair.substr(equals + 1));
            if (key == "path") socket = SocketAddress{value, false};
            else if (key == "abstract") socket = SocketAddress{value, true};
            else if (key == "runtime" && value == "yes") {
                const char* runtime = std::getenv("XDG_RUNTIME_DIR");
                if (runtime && *runtime) socket = SocketAddress{std::string(runtime) + "/bus", false};
            }
        }
        if (socket) found.push_back(*socket);
    }
    return found;
}

std::string methodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member, const char* argument) {
    std::string m;
    auto pad = [&](std::size_t alignment) { m.resize(padded(m.size(), alignment), '\0'); };
    auto u32 = [&](std::uint32_t value) {
        pad(4);
        m.append(reinterpret_cast<const char*>(&value), 4);
    };
    auto text = [&](std::string_view value) {
        u32(static_cast<std::uint32_t>(value.size()));
        m.append(value);
        m.push_back('\0');
    };
    auto field = [&](Field code, char type, std::string_view value) {
        pad(8);
        m.push_back(static_cast<char>(code));
        m.append({'\1', type, '\0'});
        if (type == 'g') {
            m.push_back(static_cast<char>(value.size()));
            m.append(value);
            m.push_back('\0');
        } else {
            text(value);
        }
    };
    m.append({nativeOrder, static_cast<char>(Message::methodCall), static_cast<char>(noAutoStart), '\1'});
    u32(0);  // the body's length, below
    u32(serial);
    u32(0);  // the header fields' length, below
    field(Field::path, 'o', path);
    field(Field::interface, 's', interface);
    field(Field::member, 's', member);
    field(Field::destination, 's', destination);
    if (argument) field(Field::signature, 'g', "s");
    auto fieldsLength = static_cast<std::uint32_t>(m.size() - 16);
    std::memcpy(m.data() + 12, &fieldsLength, 4);
    pad(8);
    std::size_t bodyStart = m.size();
    if (argument) text(argument);
    auto bodyLength = static_cast<std::uint32_t>(m.size() - bodyStart);
    std::memcpy(m.data() + 4, &bodyLength, 4);
    return m;
}

std::optional<std::size_t> messageLength(std::string_view bytes) {
    if (bytes.size() < 16) return 0;
    if ((bytes[0] != 'l' && bytes[0] != 'B') || bytes[3] != 1) return std::nullopt;
    bool big = bytes[0] == 'B';
    std::size_t body = u32At(bytes, 4, big);
    std::size_t fields = u32At(bytes, 12, big);
    if (body > messageLimit || fields > messageLimit) return std::nullopt;
    std::size_t total = padded(16 + fields, 8) + body;
    if (total > messageLimit) return std::nullopt;
    return total;
}

std::optional<Message> parseMessage(std::string_view bytes) {
    std::optional<std::size_t> length = messageLength(bytes);
    if (!length || *length == 0 || *length > bytes.size()) return std::nullopt;
    Message message;
    message.bigEndian = bytes[0] == 'B';
    message.type = static_cast<std::uint8_t>(bytes[1]);
    std::size_t fieldsEnd = 16 + u32At(bytes, 12, message.bigEndian);
    std::size_t bodyStart = padded(fieldsEnd, 8);
    if (bodyStart > *length) return std::nullopt;
    BodyReader header(bytes.substr(0, fieldsEnd), message.bigEndian);
    header.seek(16);
    while (header.more(fieldsEnd)) {
        header.align(8);
        std::uint8_t code = header.byte();
        std::string_view type = header.signature();
        if (type.size() != 1) return std::nullopt;
        switch (type[0]) {
            case 'u':
            case 'h': {
                std::uint32_t value = header.u32();
                if (code == Field::replySerial) message.replySerial = value;
                break;
            }
            case 's':
            case 'o': {
                std::string_view value = header.string();
                if (code == Field::errorName) message.errorName = value;
                break;
            }
            case 'g': {
                std::string_view value = header.signature();
                if (code == Field::signature) message.signature = value;
                break;
            }
            case 'y':
                header.byte();
                break;
            default:
                return std::nullopt;
        }
    }
    if (!header.ok()) return std::nullopt;
    message.body = std::string(bytes.substr(bodyStart, *length - bodyStart));
    return message;
}

std::unique_ptr<Connection> Connection::open(const std::string& address, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (const SocketAddress& socketAddress : socketAddresses(address)) {
        int fd = connectTo(socketAddress, timeout);
        if (fd < 0) continue;
        // EXTERNAL: the server knows the user from the socket; the name is the uid in hex digits.
        std::string uid = std::to_string(::getuid()), hex;
        for (unsigned char c : uid) {
            const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        std::optional<std::string> answer;
        if (sendAll(fd, std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n", deadline))
            answer = readLine(fd, deadline);
        if (!answer || answer->compare(0, 3, "OK ") != 0) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>(fd);
        connection->outgoing_ = "BEGIN\r\n";
        std::uint32_t hello = connection->queueCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "Hello");
        std::optional<Message> reply;
        if (connection->flush(deadline)) reply = connection->reply(hello, deadline);
        if (reply && reply->type == Message::methodReturn) return connection;
    }
    return nullptr;
}

Connection::Connection(int socket) : socket_(socket) {}

Connection::~Connection() { ::close(socket_); }

std::uint32_t Connection::queueCall(std::string_view destination, std::string_view path, std::string_view interface,
                                    std::string_view member, const char* argument) {
    if (++serial_ == 0) ++serial_;
    outgoing_ += methodCall(serial_, destination, path, interface, member, argument);
    awaited_.insert(serial_);
    return serial_;
}

bool Connection::flush(Clock::time_point deadline) {
    if (!connected_) return false;
    if (outgoing_.empty()) return true;
    if (!sendAll(socket_, outgoing_, deadline)) connected_ = false;
    outgoing_.clear();
    return connected_;
}

std::optional<Message> Connection::reply(std::uint32_t serial, Clock::time_point deadline, Outcome* outcome) {
    Outcome result = Outcome::answered;
    std::optional<Message> found;
    for (;;) {
        if (auto it = replies_.find(serial); it != replies_.end()) {
            found = std::move(it->second);
            replies_.erase(it);
            break;
        }
        if (!connected_) {
            result = Outcome::lost;
            break;
        }
        int wait = millisecondsUntil(deadline);
        if (wait == 0 && Clock::now() >= deadline) {
            receive(0);  // what has arrived counts, also at the deadline
            if (replies_.count(serial)) continue;
            result = connected_ ? Outcome::timedOut : Outcome::lost;
            break;
        }
        receive(wait);
    }
    awaited_.erase(serial);
    if (outcome) *outcome = result;
    return found;
}

bool Connection::drain() {
    if (connected_) receive(0);
    return connected_;
}

void Connection::receive(int timeoutMs) {
    pollfd p{socket_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
    for (;;) {
        ssize_t n = ::recv(socket_, buffer_.get(), bufferSize, 0);
        if (n > 0) incoming_.append(buffer_.get(), static_cast<std::size_t>(n));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) connected_ = false;
        // A short read took all there was.
        if (n < static_cast<ssize_t>(bufferSize)) break;
    }
    std::size_t used = 0;
    for (;;) {
        std::string_view rest = std::string_view(incoming_).substr(used);
        std::optional<std::size_t> length = messageLength(rest);
        if (!length) {
            connected_ = false;  // no message: nothing after it can be read either
            break;
        }
        if (*length == 0 || *length > rest.size()) break;
        std::optional<Message> message = parseMessage(rest.substr(0, *length));
        used += *length;
        if (!message) continue;
        bool answer = message->type == Message::methodReturn || message->type == Message::error;
        if (answer && awaited_.count(message->replySerial)) replies_[message->replySerial] = std::move(*message);
    }
    incoming_.erase(0, used);
}

}  // namespace dbuswire
