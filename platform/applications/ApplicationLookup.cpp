/*
 * Holds the answer of one application lookup, set once by finish: at once for known, on the shared
 * lookup queue for start. Readers poll isReady, block in wait on the condition variable, or
 * register a handler with whenReady; a handler registered before the answer runs on the finishing
 * thread, a later one at once on the caller's thread.
 */
#include "platform/applications/ApplicationLookup.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/x11/IWorkspace.h"

namespace {

// One for the process, never torn down: a lookup stuck in a read must not hold the
// exit of the program.
dispatch::DispatchQueue& lookupQueue() {
    static auto* queue = new dispatch::DispatchQueue("org.orvelin.application-lookup", "app.lookup");
    return *queue;
}

}  // namespace

ApplicationLookup::ApplicationLookup() = default;
ApplicationLookup::~ApplicationLookup() = default;

std::shared_ptr<const ApplicationLookup> ApplicationLookup::known(Result application) {
    auto lookup = std::make_shared<ApplicationLookup>();
    lookup->finish(std::move(application));
    return lookup;
}

std::shared_ptr<const ApplicationLookup> ApplicationLookup::start(std::function<Result()> work) {
    auto lookup = std::make_shared<ApplicationLookup>();
    // The task holds the shared pointer, so the lookup stays alive until the work has finished
    // even when every caller has dropped it.
    lookupQueue().async([lookup, work = std::move(work)] { lookup->finish(work()); });
    return lookup;
}

void ApplicationLookup::finish(Result application) {
    std::vector<std::function<void(const Result&)>> handlers;
    {
        std::lock_guard lock(mutex_);
        result_ = std::make_unique<Result>(std::move(application));
        // Handlers are taken out under the lock and run after it, so a handler may call back into
        // this lookup without deadlocking.
        handlers.swap(handlers_);
    }
    ready_.notify_all();
    // The answer is never changed again, so it is read outside the lock.
    for (auto& handler : handlers) handler(*result_);
}

bool ApplicationLookup::isReady() const {
    std::lock_guard lock(mutex_);
    return result_ != nullptr;
}

const ApplicationLookup::Result& ApplicationLookup::wait() const {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return result_ != nullptr; });
    return *result_;
}

void ApplicationLookup::whenReady(std::function<void(const Result&)> handler) const {
    {
        std::lock_guard lock(mutex_);
        if (!result_) {
            handlers_.push_back(std::move(handler));
            return;
        }
    }
    handler(*result_);
}
