#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace combine {

// A subscription handle: cancel() ends delivery, and so does dropping the handle.
class AnyCancellable {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
    AnyCancellable& operator=(AnyCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    ~AnyCancellable() { cancel(); }

    void cancel() {
        if (auto c = std::move(cancel_)) {
            cancel_ = nullptr;
            c();
        }
    }

    void store(std::vector<AnyCancellable>& set) { set.push_back(std::move(*this)); }

private:
    std::function<void()> cancel_;
};

using CancellableSet = std::vector<AnyCancellable>;

inline void cancelAll(CancellableSet& set) {
    for (auto& c : set) c.cancel();
    set.clear();
}

}  // namespace combine
