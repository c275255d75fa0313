#pragma once

#include <mutex>
#include <vector>

#include "platform/combine/PassthroughSubject.h"

// The bounded history the CPU, memory and network samplers share: at most 30 entries,
// newest last, guarded by its own lock; histories are sent outside it as copies.
template <class T>
class SampleHistory {
public:
    static constexpr std::size_t kLimit = 30;

    // The common tick: drop the oldest and send the shortened history when full, send
    // the sample, append it, send the whole history.
    void publish(const T& sample, const combine::PassthroughSubject<T>& sampleSubject,
                 const combine::PassthroughSubject<std::vector<T>>& historySubject) {
        std::vector<T> shortened;
        bool removed = false;
        {
            std::lock_guard lock(mutex_);
            if (entries_.size() >= kLimit) {
                entries_.erase(entries_.begin(), entries_.begin() + static_cast<long>(entries_.size() - kLimit + 1));
                shortened = entries_;
                removed = true;
            }
        }
        if (removed) historySubject.send(shortened);
        sampleSubject.send(sample);
        std::vector<T> whole;
        {
            std::lock_guard lock(mutex_);
            entries_.push_back(sample);
            whole = entries_;
        }
        historySubject.send(whole);
    }

    std::vector<T> copy() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> entries_;
};
