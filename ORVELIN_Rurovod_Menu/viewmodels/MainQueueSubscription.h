#pragma once

#include <functional>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "platform/combine/PassthroughSubject.h"
#include "viewmodels/ObservableObject.h"

// Follows a sampler's subject for a view model: every value moves to the main queue in
// the order of publication and reaches the receiver only while the view model lives (it
// is held weakly, through its lifetime token). A value already queued when the handle is
// cancelled is dropped.
template <class T>
[[nodiscard]] combine::AnyCancellable subscribeOnMain(const combine::PassthroughSubject<T>& subject,
                                                      const ObservableObject& owner,
                                                      std::function<void(const T&)> receive) {
    std::weak_ptr<void> alive = owner.lifetime();
    return subject.receiveOnMain().sink([alive, receive = std::move(receive)](const T& value) {
        if (alive.expired()) return;
        receive(value);
    });
}
