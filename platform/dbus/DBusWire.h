#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A small D-Bus client of our own, for the page check: it asks a few questions and reads
// their answers on a thread that waits for nothing else. Unlike libdbus it sends a batch
// of questions in one write and reads their answers in one read, with no pending-call
// bookkeeping, which is most of what a check cost in the program. Method calls with at most
// one string argument out, replies and errors in; anything else that arrives is dropped.
namespace dbuswire {

using Clock = std::chrono::steady_clock;

// A message as read off the bus.
struct Message {
    enum Type : std::uint8_t { methodCall = 1, methodReturn = 2, error = 3, signal = 4 };
    std::uint8_t type = 0;
    std::uint32_t replySerial = 0;
    std::string errorName;
    std::string signature;
    std::string body;
    bool bigEndian = false;
};

// Reads values as the wire lays them out, from the start of `data` (alignment counts from
// there). A read past the end leaves the reader failed: later reads give zeros and empty
// strings, and ok() is false.
class BodyReader {
public:
    explicit BodyReader(const Message& message) : BodyReader(message.body, message.bigEndian) {}
    BodyReader(std::string_view data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    std::uint8_t byte();
    std::uint32_t u32();
    std::string_view string();     // a string or an object path
    std::string_view signature();
    // Starts an array: its end, after the padding to its elements' alignment.
    std::size_t array(std::size_t elementAlignment);
    void align(std::size_t alignment);
    void seek(std::size_t position);
    // While in an array: more elements before `end`.
    bool more(std::size_t end) const { return ok_ && position_ < end; }
    bool ok() const { return ok_; }

private:
    bool need(std::size_t bytes);
    std::string_view text(std::size_t length);  // `length` bytes and their closing zero

    std::string_view data_;
    bool bigEndian_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// The unix sockets an address names, in its order (path, abstract, runtime=yes); other
// transports are left out.
struct SocketAddress {
    std::string name;
    bool abstract = false;
    bool operator==(const SocketAddress&) const = default;
};
std::vector<SocketAddress> socketAddresses(const std::string& address);

// A method call as the wire carries it, not to start its destination, with one string
// argument when one is given.
std::string methodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member, const char* argument = nullptr);

// The largest message read; a longer one ends the connection.
constexpr std::size_t messageLimit = 32 * 1024 * 1024;

// The length of the message that starts `bytes`: 0 while its header is incomplete, none
// when the bytes are no message (or one past the limit).
std::optional<std::size_t> messageLength(std::string_view bytes);
// One whole message, as messageLength measured it; none when its header is malformed.
std::optional<Message> parseMessage(std::string_view bytes);

class Connection {
public:
    // Connects to the address's first socket that answers, authenticates as this user and
    // says Hello, within `timeout`. None when no socket takes it.
    static std::unique_ptr<Connection> open(const std::string& address, std::chrono::milliseconds timeout);
    // Takes a connected socket past authentication.
    explicit Connection(int socket);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Queues a call for the next flush; its serial.
    std::uint32_t queueCall(std::string_view destination, std::string_view path, std::string_view interface,
                            std::string_view member, const char* argument = nullptr);
    // Writes what is queued, waiting for room until the deadline. False once the bus is gone.
    bool flush(Clock::time_point deadline);

    enum class Outcome { answered, timedOut, lost };
    // The reply (or error) to the call, waiting for it until the deadline; a reply that
    // comes later is dropped.
    std::optional<Message> reply(std::uint32_t serial, Clock::time_point deadline, Outcome* outcome = nullptr);

    // Reads what has arrived, without waiting. False once the bus is gone.
    bool drain();
    // Without reading: false once a read or write has found the bus gone.
    bool isConnected() const { return connected_; }

private:
    // Waits up to `timeoutMs` for bytes, reads them and keeps the replies waited for.
    void receive(int timeoutMs);

    int socket_;
    bool connected_ = true;
    std::uint32_t serial_ = 0;
    std::string outgoing_;
    static constexpr std::size_t bufferSize = 64 * 1024;
    std::unique_ptr<char[]> buffer_;  // what one read takes, before it joins `incoming_`
    std::string incoming_;
    std::set<std::uint32_t> awaited_;
    std::map<std::uint32_t, Message> replies_;
};

}  // namespace dbuswire
