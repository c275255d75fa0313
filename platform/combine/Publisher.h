#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "platform/combine/MainQueue.h"

namespace combine {

// A stream of values that never fails. Subscribing yields a handle; values reach
// the handler until the handle is cancelled or dropped.
template <class T>
class Publisher {
public:
    using Handler = std::function<void(const T&)>;
    using Subscribe = std::function<AnyCancellable(Handler)>;

    explicit Publisher(Subscribe subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] AnyCancellable sink(Handler handler) const { return subscribe_(std::move(handler)); }

    // Moves every value to the main thread's event loop, keeping their order. A value
    // still queued when the handle is cancelled is dropped there.
    [[nodiscard]] Publisher<T> receiveOnMain() const {
        auto upstream = subscribe_;
        return Publisher<T>([upstream](Handler handler) {
            auto alive = std::make_shared<std::atomic<bool>>(true);
            auto shared = std::make_shared<Handler>(std::move(handler));
            AnyCancellable inner = upstream([alive, shared](const T& value) {
                MainQueue::async([alive, shared, value]() {
                    if (alive->load()) (*shared)(value);
                });
            });
            auto innerHolder = std::make_shared<AnyCancellable>(std::move(inner));
            return AnyCancellable([alive, innerHolder]() {
                alive->store(false);
                innerHolder->cancel();
            });
        });
    }

private:
    Subscribe subscribe_;
};

}  // namespace combine
