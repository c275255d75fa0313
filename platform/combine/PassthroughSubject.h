#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/combine/Publisher.h"

namespace combine {

// Keeps no value: each sent value goes at once, on the sending thread, to the
// subscribers present at that moment. Safe to send and subscribe from any thread.
template <class T>
class PassthroughSubject {
public:
    using Handler = typename Publisher<T>::Handler;

    PassthroughSubject() : state_(std::make_shared<State>()) {}
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    void send(const T& value) const {
        std::vector<std::shared_ptr<Entry>> targets;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->completed) return;
            targets.reserve(state_->entries.size());
            for (auto& [id, entry] : state_->entries) targets.push_back(entry);
        }
        for (auto& entry : targets) {
            if (entry->active.load()) entry->handler(value);
        }
    }

    // Ends the stream: later values and subscribers get nothing.
    void sendCompletion() const {
        std::lock_guard lock(state_->mutex);
        state_->completed = true;
        state_->entries.clear();
    }

    [[nodiscard]] AnyCancellable sink(Handler handler) const { return subscribe(state_, std::move(handler)); }

    [[nodiscard]] Publisher<T> eraseToAnyPublisher() const {
        std::weak_ptr<State> weak = state_;
        return Publisher<T>([weak](Handler handler) {
            auto state = weak.lock();
            if (!state) return AnyCancellable();
            return subscribe(state, std::move(handler));
        });
    }

    [[nodiscard]] Publisher<T> receiveOnMain() const { return eraseToAnyPublisher().receiveOnMain(); }

    std::size_t subscriberCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

private:
    struct Entry {
        Handler handler;
        std::atomic<bool> active{true};
    };
    struct State {
        mutable std::mutex mutex;
        std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
        std::uint64_t nextId = 0;
        bool completed = false;
    };

    static AnyCancellable subscribe(const std::shared_ptr<State>& state, Handler handler) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        std::uint64_t id;
        {
            std::lock_guard lock(state->mutex);
            if (state->completed) return AnyCancellable();
            id = state->nextId++;
            state->entries.emplace(id, entry);
        }
        std::weak_ptr<State> weak = state;
        return AnyCancellable([weak, id, entry]() {
            entry->active.store(false);
            if (auto s = weak.lock()) {
                std::lock_guard lock(s->mutex);
                s->entries.erase(id);
            }
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace combine
