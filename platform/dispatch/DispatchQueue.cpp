#include "platform/dispatch/DispatchQueue.h"

#include <future>
#include <pthread.h>

namespace dispatch {

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {
    worker_ = std::thread([this] { run(); });
    // Thread names are capped at 15 characters; the tail of the label is the unique part.
    std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    pthread_setname_np(worker_.native_handle(), name.c_str());
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        items_.clear();
    }
    wake_.notify_all();
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();  // the last owner let go from inside a work item
    } else if (worker_.joinable()) {
        worker_.join();
    }
}

void DispatchQueue::async(std::function<void()> work) { asyncAt(Clock::now(), std::move(work)); }

void DispatchQueue::asyncAt(Clock::time_point due, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        items_.emplace(std::make_pair(due, sequence_++), std::move(work));
    }
    wake_.notify_all();
}

void DispatchQueue::sync(std::function<void()> work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        work();
        done.set_value();
    });
    future.wait();
}

bool DispatchQueue::isCurrent() const { return worker_.get_id() == std::this_thread::get_id(); }

void DispatchQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (items_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = items_.begin();
        auto due = first->first.first;
        if (due > Clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        auto work = std::move(first->second);
        items_.erase(first);
        lock.unlock();
        work();
        work = nullptr;  // release captures outside the lock
        lock.lock();
    }
}

}  // namespace dispatch
