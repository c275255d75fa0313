/*
 * Watches the kernel's routing socket and re-reads the network path whenever links, addresses or
 * routes change. start() first stops any running watcher, then creates an eventfd and spawns a
 * thread that runs run() with the handler. run() reports the path once, then blocks in poll on the
 * eventfd and the netlink socket. It drains each burst of messages, waits for a quiet spell, and
 * reports only when the path differs from current_, which the mutex shares with currentPath().
 * cancel() wakes the thread through the eventfd, joins it and closes the eventfd.
 */
#include "platform/netif/RtnetlinkPathMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netif {

RtnetlinkPathMonitor::RtnetlinkPathMonitor(NetworkPathReader reader) : reader_(std::move(reader)) {}

RtnetlinkPathMonitor::~RtnetlinkPathMonitor() { cancel(); }

void RtnetlinkPathMonitor::start(std::function<void(const NetworkPath&)> pathUpdateHandler) {
    // Stopping first keeps at most one thread and one eventfd alive, so calling start twice does
    // not leak the earlier watcher.
    cancel();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this, handler = std::move(pathUpdateHandler)] { run(handler); });
}

void RtnetlinkPathMonitor::cancel() {
    if (!thread_.joinable()) return;
    std::uint64_t one = 1;
    // A nonzero eventfd counter makes fds[0] readable, which ends run's loop both in the main poll
    // and in the 200 ms settle poll.
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

NetworkPath RtnetlinkPathMonitor::currentPath() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void RtnetlinkPathMonitor::run(std::function<void(const NetworkPath&)> handler) {
    int sock = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (sock >= 0) {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(sock);
            sock = -1;
        }
    }
    // With always set, the handler fires even when the fresh path equals current_, so the first
    // report reaches the caller even if it matches the default path.
    auto report = [&](bool always) {
        NetworkPath path = reader_.read();
        {
            std::lock_guard lock(mutex_);
            if (!always && path == current_) return;
            current_ = path;
        }
        handler(path);
    };
    report(true);
    char buffer[8192];
    auto drain = [&] {
        while (::recv(sock, buffer, sizeof buffer, 0) > 0) {
        }
    };
    while (true) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {sock, POLLIN, 0}};
        // If the socket could not be opened or bound, only the eventfd is polled: the monitor
        // reports once and then just waits for cancel.
        int n = ::poll(fds, sock >= 0 ? 2 : 1, -1);
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (n < 0) continue;
        if (fds[0].revents) break;
        if (!(fds[1].revents & POLLIN)) continue;
        // Messages are never parsed; any message at all leads to a fresh read of the path, so the
        // socket only has to be emptied.
        drain();
        // A change comes as a burst of messages (link, addresses, routes): let it settle.
        if (::poll(fds, 1, 200) > 0) break;
        // This drain discards what arrived during the pause, so the burst yields one report and
        // does not wake the loop again.
        drain();
        report(false);
    }
    if (sock >= 0) ::close(sock);
}

}  // namespace netif
