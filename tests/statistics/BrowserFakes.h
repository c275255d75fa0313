#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "statistics/BrowserEnvironment.h"

namespace browserfakes {

// A timer that fires only when the test says so, on the test's thread.
class FakeTimer : public IPollingTimer {
public:
    void schedule(std::chrono::milliseconds deadline, std::chrono::milliseconds interval,
                  std::chrono::milliseconds leeway, std::function<void()> handler) override {
        std::lock_guard lock(mutex);
        this->deadline = deadline;
        this->interval = interval;
        this->leeway = leeway;
        this->handler = std::move(handler);
    }
    void cancel() override {
        std::lock_guard lock(mutex);
        cancelled = true;
        handler = nullptr;
    }
    // One tick, as the timer source would run it; nothing after cancel.
    void fire() {
        std::function<void()> h;
        {
            std::lock_guard lock(mutex);
            h = handler;
        }
        if (h) h();
    }
    // The handler as captured at schedule time, to replay a tick that was already under way.
    std::function<void()> capturedHandler() {
        std::lock_guard lock(mutex);
        return handler;
    }
    bool isCancelled() {
        std::lock_guard lock(mutex);
        return cancelled;
    }

    std::mutex mutex;
    std::string label;
    std::chrono::milliseconds deadline{0}, interval{0}, leeway{0};
    std::function<void()> handler;
    bool cancelled = false;
};

class FakeWindowList : public x11::IWindowList {
public:
    std::optional<std::vector<x11::WindowInfo>> onScreenWindows() override {
        std::lock_guard lock(mutex);
        ++calls;
        return windows;
    }
    void set(std::optional<std::vector<x11::WindowInfo>> list) {
        std::lock_guard lock(mutex);
        windows = std::move(list);
    }
    void showOnly(const std::string& owner) { set(std::vector<x11::WindowInfo>{{owner, 1}}); }

    std::mutex mutex;
    std::optional<std::vector<x11::WindowInfo>> windows;
    int calls = 0;
};

class FakeScriptRunner : public scripts::IScriptRunner {
public:
    scripts::ScriptRun run(const std::string& path) override {
        std::lock_guard lock(mutex);
        paths.push_back(path);
        if (auto it = byPath.find(path); it != byPath.end()) return it->second;
        return next;
    }
    void prints(const std::string& text) { set({scripts::ScriptRun::Status::finished, text}); }
    // What the script resource of that name prints ("Chrome", "Firefox", ...).
    void printsFor(const std::string& resource, const std::string& text) {
        std::lock_guard lock(mutex);
        byPath["/res/" + resource + ".scpt"] = {scripts::ScriptRun::Status::finished, text};
    }
    void set(scripts::ScriptRun run) {
        std::lock_guard lock(mutex);
        next = std::move(run);
    }
    std::size_t runs() {
        std::lock_guard lock(mutex);
        return paths.size();
    }

    std::mutex mutex;
    scripts::ScriptRun next{scripts::ScriptRun::Status::finished, ""};
    std::vector<std::string> paths;
    std::map<std::string, scripts::ScriptRun> byPath;
};

// The fakes wired into an environment; every timer made is kept, newest last.
struct FakeEnvironment {
    std::shared_ptr<FakeWindowList> windows = std::make_shared<FakeWindowList>();
    std::shared_ptr<FakeScriptRunner> scripts = std::make_shared<FakeScriptRunner>();
    std::shared_ptr<std::vector<std::shared_ptr<FakeTimer>>> timers =
        std::make_shared<std::vector<std::shared_ptr<FakeTimer>>>();
    std::shared_ptr<std::mutex> timersMutex = std::make_shared<std::mutex>();
    // Resources that exist, by name ("Chrome", ...).
    std::shared_ptr<std::vector<std::string>> resources =
        std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Brave", "Chrome", "Firefox", "Opera", "Safari", "Yandex"});

    BrowserEnvironment environment() const {
        BrowserEnvironment e;
        e.windowList = windows;
        e.scriptRunner = scripts;
        auto res = resources;
        e.resourcePath = [res](const std::string& name, const std::string& type) -> std::optional<std::string> {
            for (auto& r : *res)
                if (r == name) return "/res/" + name + "." + type;
            return std::nullopt;
        };
        auto list = timers;
        auto m = timersMutex;
        e.makeTimer = [list, m](const std::string& label) {
            auto t = std::make_shared<FakeTimer>();
            t->label = label;
            std::lock_guard lock(*m);
            list->push_back(t);
            return t;
        };
        return e;
    }
    std::shared_ptr<FakeTimer> lastTimer() const {
        std::lock_guard lock(*timersMutex);
        return timers->empty() ? nullptr : timers->back();
    }
    std::size_t timerCount() const {
        std::lock_guard lock(*timersMutex);
        return timers->size();
    }
};

}  // namespace browserfakes
