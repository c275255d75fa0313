/*
 * Relays Unix-socket connections between tests and a bus daemon on one background thread, with a
 * switch that cuts a reply short. listeningSocket() makes the front socket. run() polls it and
 * every client/bus pair, pairing each new client with a fresh connection to the daemon. It copies
 * bytes each way and drops a pair when either side reads end of file or fails. stallNextAnswer()
 * arms a one-shot flag that the next read from any daemon side consumes. Half of those bytes go
 * through, and that pair forwards nothing more from the daemon while staying open.
 */
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Unlinks the path before binding so a leftover socket file does not make bind fail. Returns -1 if
// bind or listen fails. A path longer than sun_path is cut to fit.
inline int listeningSocket(const std::string& path, int backlog = 16) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket in front of a bus daemon that passes every connection's bytes both ways, until
// it is told to stall: then the next bytes from the bus (told once a connection is set up,
// they are an answer) reach the client only in part, and nothing more after them, while
// the connection stays open. Connections made later pass again.
class StallingProxy {
public:
    StallingProxy(std::string socketPath, std::string busPath) : path_(std::move(socketPath)), bus_(std::move(busPath)) {
        listener_ = listeningSocket(path_);
        thread_ = std::thread([this] { run(); });
    }
    // pairs_ is touched only by the thread until the join, so closing the descriptors afterwards
    // needs no lock.
    ~StallingProxy() {
        stop_ = true;
        thread_.join();
        for (Pair& pair : pairs_) {
            ::close(pair.client);
            ::close(pair.bus);
        }
        ::close(listener_);
        ::unlink(path_.c_str());
    }
    std::string address() const { return "unix:path=" + path_; }
    void stallNextAnswer() { stallNext_ = true; }

private:
    struct Pair {
        int client;
        int bus;
        bool stalled = false;
    };

    int connectToBus() {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, bus_.c_str(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void run() {
        char buffer[65536];
        while (!stop_) {
            // Index 0 is the listener; pair i's client sits at 1+2i and its bus side at 2+2i, the
            // layout the loop below reads back. The list is rebuilt each turn because pairs come
            // and go.
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.bus, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
            if (watched[0].revents & POLLIN) {
                int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                // A client is kept only if the daemon accepts a matching connection; otherwise the
                // client is closed at once.
                int bus = client >= 0 ? connectToBus() : -1;
                if (bus >= 0) pairs_.push_back({client, bus});
                else if (client >= 0) ::close(client);
            }
            std::vector<Pair> open;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                Pair& pair = pairs_[i];
                bool ended = false;
                // POLLHUP is included so a closed side is read, returns 0 and ends the pair.
                if (watched[1 + 2 * i].revents & (POLLIN | POLLHUP)) {
                    ssize_t got = ::read(pair.client, buffer, sizeof buffer);
                    if (got > 0) ::write(pair.bus, buffer, static_cast<std::size_t>(got));
                    else ended = true;
                }
                if (!ended && (watched[2 + 2 * i].revents & (POLLIN | POLLHUP))) {
                    ssize_t got = ::read(pair.bus, buffer, sizeof buffer);
                    if (got <= 0) {
                        ended = true;
                    } else if (!pair.stalled) {
                        std::size_t passed = static_cast<std::size_t>(got);
                        // Example: with the flag armed and 41 bytes read, 20 reach the client and
                        // the pair turns stalled. Its later daemon bytes are read and dropped,
                        // while client bytes still pass to the daemon.
                        if (stallNext_.exchange(false)) {
                            passed = passed / 2;
                            pair.stalled = true;
                        }
                        ::write(pair.client, buffer, passed);
                    }
                }
                // An ended pair loses both descriptors; the surviving pairs replace pairs_ for the
                // next turn.
                if (ended) {
                    ::close(pair.client);
                    ::close(pair.bus);
                } else {
                    open.push_back(pair);
                }
            }
            pairs_ = std::move(open);
        }
    }

    std::string path_;
    std::string bus_;
    int listener_ = -1;
    std::vector<Pair> pairs_;
    std::atomic<bool> stallNext_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
