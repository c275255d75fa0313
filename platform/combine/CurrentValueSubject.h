#pragma once

#include <mutex>

#include "platform/combine/PassthroughSubject.h"

namespace combine {

// Keeps its latest value and hands it to every new subscriber first.
template <class T>
class CurrentValueSubject {
public:
    using Handler = typename Publisher<T>::Handler;

    explicit CurrentValueSubject(T initial) : value_(std::move(initial)) {}

    T value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void send(const T& value) {
        {
            std::lock_guard lock(mutex_);
            value_ = value;
        }
        subject_.send(value);
    }

    // Ends the stream: later values reach nobody, and later subscribers only get the value.
    void sendCompletion() const { subject_.sendCompletion(); }

    [[nodiscard]] AnyCancellable sink(Handler handler) const {
        T current = value();
        handler(current);
        return subject_.sink(std::move(handler));
    }

    [[nodiscard]] Publisher<T> eraseToAnyPublisher() const {
        return Publisher<T>([this](Handler handler) { return sink(std::move(handler)); });
    }

private:
    mutable std::mutex mutex_;
    T value_;
    PassthroughSubject<T> subject_;
};

}  // namespace combine
