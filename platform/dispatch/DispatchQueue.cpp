#include "platform/dispatch/DispatchQueue.h"

#include <future>
#include <pthread.h>

namespace dispatch {

DispatchQueue::DispatchQueue(std::string label, const std::string& threadName)
    : label_(std::move(label)), state_(std::make_shared<State>()) {
    worker_ = std::thread([state = state_] { run(state); });
    setThreadName(threadName.empty() ? label_ : threadName);
}

void DispatchQueue::setThreadName(const std::string& name) {
    pthread_setname_np(worker_.native_handle(), name.substr(0, 15).c_str());
}

DispatchQueue::~DispatchQueue() {
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->items);
    }
    state_->wake.notify_all();
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();  // the last owner let go from inside a work item
    } else if (worker_.joinable()) {
        worker_.join();
    }
    // Dropped items release their captures here, outside the lock.
}

void DispatchQueue::async(std::function<void()> work) { asyncAt(Clock::now(), std::move(work)); }

void DispatchQueue::asyncAt(Clock::time_point due, std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->items.emplace(std::make_pair(due, state_->sequence++), std::move(work));
    }
    state_->wake.notify_all();
}

void DispatchQueue::sync(std::function<void()> work) {
    if (isCurrent()) {
        work();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    {
        std::lock_guard lock(state_->mutex);
        // A queue that is shutting down runs nothing more: waiting would never end.
        if (state_->stopping) return;
        // Only the item holds the promise: an item dropped at shut-down breaks it, which
        // ends the wait too.
        state_->items.emplace(std::make_pair(Clock::now(), state_->sequence++), [&work, done = std::move(done)] {
            work();
            done->set_value();
        });
    }
    state_->wake.notify_all();
    future.wait();
}

bool DispatchQueue::isCurrent() const { return worker_.get_id() == std::this_thread::get_id(); }

void DispatchQueue::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->items.empty()) {
            state->wake.wait(lock);
            continue;
        }
        auto first = state->items.begin();
        auto due = first->first.first;
        if (due > Clock::now()) {
            state->wake.wait_until(lock, due);
            continue;
        }
        auto work = std::move(first->second);
        state->items.erase(first);
        lock.unlock();
        work();
        work = nullptr;  // release captures outside the lock; may destroy the queue itself
        lock.lock();
    }
}

}  // namespace dispatch
