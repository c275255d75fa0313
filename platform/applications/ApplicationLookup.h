#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct RunningApplication;

// What an activated application is (executable, desktop entry, icon) takes reading files
// that may sit on a mount that hangs, or /proc files of a process that is stuck. The
// layers report the activation at once and leave the reading to one lookup thread; the
// answer is known later, in the order of the activations.
class ApplicationLookup {
public:
    using Result = std::optional<RunningApplication>;

    // Already known: nothing to read.
    static std::shared_ptr<const ApplicationLookup> known(Result application);
    // Runs lookup on the lookup thread, after every lookup started before it.
    static std::shared_ptr<const ApplicationLookup> start(std::function<Result()> lookup);

    ApplicationLookup();
    ~ApplicationLookup();
    bool isReady() const;
    // Waits for the answer: never on the main thread, which must not wait on a file.
    const Result& wait() const;
    // Runs handler with the answer on the thread that finds it, or at once when known.
    void whenReady(std::function<void(const Result&)> handler) const;

private:
    void finish(Result application);

    mutable std::mutex mutex_;
    mutable std::condition_variable ready_;
    mutable std::vector<std::function<void(const Result&)>> handlers_;
    std::unique_ptr<Result> result_;  // set once, under mutex_
};

using ActivatedApplication = std::shared_ptr<const ApplicationLookup>;
