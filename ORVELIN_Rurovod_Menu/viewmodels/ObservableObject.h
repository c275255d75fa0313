#pragma once

#include <functional>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "platform/combine/PassthroughSubject.h"

// The payload of a change announcement: it carries nothing, the views re-read.
struct ObjectChange {};

// Base of every view model: one change signal, fired by every assignment of a
// published property. Main thread only.
//
// A view holds its view model for its whole life and redraws after a change. Two ways:
// - objectWillChange(): fires at every assignment, after the new value is stored, so a
//   handler that reads sees the new value;
// - observeChanges(handler): the handler runs once per turn of the main event loop after
//   one or more announcements (a sample that sets five properties redraws once). This is
//   what a widget normally uses: `changes_ = vm->observeChanges([this] { update(); });`
// Both handles end delivery when dropped, so a view keeps its handle as a member.
class ObservableObject {
public:
    ObservableObject();
    virtual ~ObservableObject();
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

    combine::PassthroughSubject<ObjectChange>& objectWillChange() { return objectWillChange_; }

    [[nodiscard]] combine::AnyCancellable observeChanges(std::function<void()> handler);

    // Announces a change: objectWillChange at once, the coalesced handlers on the next turn.
    void sendChange();

    // A token that lives exactly as long as this object; subscriptions hold it weakly so
    // a delivery that arrives after release finds nothing.
    std::weak_ptr<void> lifetime() const { return lifetime_; }

private:
    struct Coalesced;
    combine::PassthroughSubject<ObjectChange> objectWillChange_;
    std::shared_ptr<Coalesced> coalesced_;
    std::shared_ptr<void> lifetime_;
};

// A stored value with a change announcement on every assignment, also of an equal value.
// The value is stored first and announced second, so nobody who is told can read the
// old value.
template <class T>
class Published {
public:
    Published(ObservableObject& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        owner_.sendChange();
    }
    // One in-place change, one announcement.
    template <class F>
    void modify(F&& change) {
        change(value_);
        owner_.sendChange();
    }

private:
    ObservableObject& owner_;
    T value_;
};
