#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dispatch {

using Clock = std::chrono::steady_clock;

// A serial work queue with a label: one worker thread runs its work items one at a
// time, in order of their due time (then of submission).
class DispatchQueue {
public:
    // The worker thread is named after its role (the label when none is given), so top
    // and gdb tell the queues apart; the kernel keeps the first 15 characters.
    explicit DispatchQueue(std::string label, const std::string& threadName = {});
    // Items not yet started are dropped. Safe also from inside one of its own items:
    // the worker then finishes that item and ends on its own.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    void setThreadName(const std::string& name);

    void async(std::function<void()> work);
    void asyncAt(Clock::time_point due, std::function<void()> work);
    // Blocks until every item queued before the call has run.
    void sync(std::function<void()> work);
    bool isCurrent() const;

private:
    // Shared with the worker thread, so the worker never touches a destroyed queue.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> items;
        std::uint64_t sequence = 0;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace dispatch
