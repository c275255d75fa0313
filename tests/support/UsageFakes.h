/*
 * Hand-driven fakes of the clock, workspace, input monitor and screen-lock notifier that the usage
 * observers follow, so a test decides when each event happens. The observers subscribe through the
 * erased publishers of public passthrough subjects, and a test fires an event by calling a method
 * that sends on that subject. The input monitor instead keeps its handlers in a map and calls each
 * one on press. application builds a RunningApplication whose paths derive from a name.
 */
#pragma once

#include <functional>
#include <map>

#include "platform/clock/IClock.h"
#include "platform/combine/PassthroughSubject.h"
#include "platform/dbus/IScreenLockNotifier.h"
#include "platform/x11/IInputMonitor.h"
#include "platform/x11/IWorkspace.h"

// Hand-driven stand-ins for the platform events the usage observers follow.
namespace testsupport {

class FakeClock : public IClock {
public:
    TimePoint now() const override { return now_; }
    void advance(double seconds) {
        // duration_cast truncates toward zero to the steady clock's tick, so advance(0.5) adds 500
        // ms; a negative argument moves the clock back.
        now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    // The clock starts 1000 hours past its epoch rather than at zero.
    TimePoint now_{std::chrono::hours(1000)};
};

class FakeWorkspace : public IWorkspace {
public:
    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject.eraseToAnyPublisher();
    }
    bool isSupported() const override { return true; }
    // Returns null when nothing is set as front; otherwise it returns front as a lookup that is
    // already answered.
    ActivatedApplication frontApplication() override { return front ? ApplicationLookup::known(front) : nullptr; }
    // An application known at once, as when its files answered before the activation.
    void activate(const std::optional<RunningApplication>& application) {
        subject.send(ApplicationLookup::known(application));
    }
    // An application whose lookup answers later.
    void activate(const ActivatedApplication& application) { subject.send(application); }
    combine::Publisher<FrontWindowChange> didChangeFrontWindow() override { return frontWindow.eraseToAnyPublisher(); }
    // The front application's window back at the front (restored), or another of its windows.
    void changeFrontWindow() { frontWindow.send({}); }

    combine::PassthroughSubject<ActivatedApplication> subject;
    combine::PassthroughSubject<FrontWindowChange> frontWindow;
    std::optional<RunningApplication> front;  // what is at the front when asked
};

class FakeInputMonitor : public IInputMonitor {
public:
    std::optional<Handle> addGlobalMonitor(std::function<void()> handler) override {
        // When installable is false, no handler is stored and no handle is used up.
        if (!installable) return std::nullopt;
        // Handles start at 1 and only grow, so a removed handle is never given out again.
        handlers[++lastHandle] = std::move(handler);
        return lastHandle;
    }
    void removeMonitor(Handle handle) override { handlers.erase(handle); }
    void press() {
        // Iterating a copy keeps the loop valid when a handler removes a monitor; a handler
        // removed during the press still runs this once.
        auto copy = handlers;
        for (auto& [handle, handler] : copy) handler();
    }

    bool installable = true;
    std::map<Handle, std::function<void()>> handlers;
    Handle lastHandle = 0;
};

class FakeScreenLock : public IScreenLockNotifier {
public:
    combine::Publisher<ScreenLockNotification> screenIsLocked() override { return locked.eraseToAnyPublisher(); }
    combine::Publisher<ScreenLockNotification> screenIsUnlocked() override { return unlocked.eraseToAnyPublisher(); }
    void lock() { locked.send({}); }
    void unlock() { unlocked.send({}); }

    combine::PassthroughSubject<ScreenLockNotification> locked;
    combine::PassthroughSubject<ScreenLockNotification> unlocked;
};

// application("editor") gives /usr/bin/editor and /usr/share/applications/editor.desktop.
inline RunningApplication application(const std::string& name) {
    RunningApplication app;
    app.name = name;
    app.executableURL = "/usr/bin/" + name;
    app.bundleURL = "/usr/share/applications/" + name + ".desktop";
    return app;
}

}  // namespace testsupport
