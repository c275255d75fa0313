/*
 * Implements the two change channels. objectWillChange is sent on every announcement, while the
 * coalesced channel posts one main-queue task per burst, guarded by the pending flag.
 */
#include "viewmodels/ObservableObject.h"

#include "platform/combine/MainQueue.h"

struct ObservableObject::Coalesced {
    bool pending = false;
    combine::PassthroughSubject<ObjectChange> changed;
};

ObservableObject::ObservableObject() : coalesced_(std::make_shared<Coalesced>()), lifetime_(std::make_shared<int>(0)) {}

ObservableObject::~ObservableObject() = default;

combine::AnyCancellable ObservableObject::observeChanges(std::function<void()> handler) {
    return coalesced_->changed.sink([handler = std::move(handler)](const ObjectChange&) { handler(); });
}

void ObservableObject::sendChange() {
    objectWillChange_.send(ObjectChange{});
    // A burst of five sets in one turn sends objectWillChange five times but posts only one task.
    // pending is cleared before sending, so a handler that sets a value again schedules a new
    // turn.
    if (coalesced_->pending) return;
    coalesced_->pending = true;
    // Held weakly, so a task that runs after the object is gone finds nothing and sends nothing.
    std::weak_ptr<Coalesced> weak = coalesced_;
    combine::MainQueue::async([weak]() {
        auto state = weak.lock();
        if (!state) return;
        state->pending = false;
        state->changed.send(ObjectChange{});
    });
}
