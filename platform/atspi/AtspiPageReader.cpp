#include "platform/atspi/AtspiPageReader.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/browsers/BrowserExecutables.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/procfs/ProcessExecutable.h"

namespace atspi {

namespace {

using Clock = std::chrono::steady_clock;

// Values of the accessibility protocol.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* documentInterface = "org.a11y.atspi.Document";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr dbus_uint32_t stateActive = 1;
constexpr dbus_uint32_t relationEmbeds = 13;

struct Reference {
    std::string bus;
    std::string path;
    bool operator==(const Reference& other) const { return bus == other.bus && path == other.path; }
};

// A reply, released with its holder.
struct Reply {
    DBusMessage* message = nullptr;
    explicit Reply(DBusMessage* m) : message(m) {}
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() {
        if (message) dbus_message_unref(message);
    }
    explicit operator bool() const { return message != nullptr; }
};

void release(DBusConnection* bus) {
    if (!bus) return;
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

// The (so) structure under the iterator.
Reference referenceAt(DBusMessageIter* structure) {
    DBusMessageIter field;
    dbus_message_iter_recurse(structure, &field);
    const char* name = "";
    const char* path = "";
    dbus_message_iter_get_basic(&field, &name);
    dbus_message_iter_next(&field);
    dbus_message_iter_get_basic(&field, &path);
    return {name, path};
}

// A private connection to the address, registered on its bus; none when it cannot be had.
// Never through libdbus's own lookup of the session bus, which may start dbus-launch.
DBusConnection* openRegistered(const std::string& address) {
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), nullptr);
    if (!bus) return nullptr;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!dbus_bus_register(bus, nullptr)) {
        release(bus);
        return nullptr;
    }
    return bus;
}

std::string sessionBusAddress() {
    if (const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS"); variable && *variable) return variable;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + socket;
}

// The accessibility bus as libatspi finds it: the variable, else the session's launcher.
DBusConnection* accessibilityBus(int timeoutMs) {
    std::string address;
    if (const char* variable = std::getenv("AT_SPI_BUS_ADDRESS"); variable && *variable) {
        address = variable;
    } else {
        std::string session = sessionBusAddress();
        if (session.empty()) return nullptr;
        DBusConnection* sessionBus = openRegistered(session);
        if (!sessionBus) return nullptr;
        DBusMessage* message = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        DBusMessage* reply =
            message ? dbus_connection_send_with_reply_and_block(sessionBus, message, timeoutMs, nullptr) : nullptr;
        const char* text = nullptr;
        if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            address = text;
        if (reply) dbus_message_unref(reply);
        if (message) dbus_message_unref(message);
        release(sessionBus);
    }
    if (address.empty()) return nullptr;
    return openRegistered(address);
}

// Drops what the bus sent besides replies (signals such as NameAcquired). False once the
// bus is known to have gone away; with `read`, after reading what has arrived.
bool drain(DBusConnection* bus, bool read) {
    if (read) dbus_connection_read_write(bus, 0);
    while (DBusMessage* message = dbus_connection_pop_message(bus)) dbus_message_unref(message);
    return dbus_connection_get_is_connected(bus);
}

// Plain method calls: no event subscriptions and no object cache, so nothing of the
// browser's tree is asked for or kept besides the few objects below.
class FrontPageReader {
public:
    FrontPageReader(DBusConnection* bus, std::string browser, std::chrono::milliseconds callTimeout,
                    AtspiPageReader::ProcessMatch isApplication)
        : bus_(bus), browser_(std::move(browser)), callTimeout_(callTimeout), isApplication_(std::move(isApplication)) {}

    PageAnswer read(Clock::time_point deadline) {
        deadline_ = deadline;
        timedOut_ = false;
        PageAnswer answer = readFront();
        if (timedOut_ && !answer.found) answer = {false, "the accessibility bus gave no answer in time"};
        return answer;
    }

private:
    // A question sent and not yet answered; its answer is taken with `collect`.
    using Pending = DBusPendingCall*;

    PageAnswer readFront() {
        // The window that was active at the last check mostly still is: three calls at once
        // instead of listing the applications and their windows again.
        if (activeFrame_) {
            if (std::optional<PageAnswer> answer = readKnownFrame(*activeFrame_)) return *answer;
        }
        activeFrame_.reset();
        shownDocument_.reset();
        PageAnswer answer{false, "no accessible application of " + browser_};
        for (const Reference& application : children({"org.a11y.atspi.Registry", rootPath})) {
            if (!isBrowser(application.bus)) continue;
            answer = readApplication(application);
            if (answer.found) break;
        }
        return answer;
    }

    Pending ask(const Reference& object, const char* interface, const char* method, const char* argument = nullptr) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left.count() <= 0) {
            timedOut_ = true;
            return nullptr;
        }
        DBusMessage* message = dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method);
        if (!message) return nullptr;
        dbus_message_set_auto_start(message, FALSE);
        if (argument) dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        DBusPendingCall* pending = nullptr;
        int timeout = static_cast<int>(std::min(left, callTimeout_).count());
        if (!dbus_connection_send_with_reply(bus_, message, &pending, timeout)) pending = nullptr;
        dbus_message_unref(message);
        return pending;
    }

    // The reply when it has the signature asked for; else none, with the reason in
    // `failure` when one is asked for. Waits for the answer when it has not come yet.
    DBusMessage* collect(Pending pending, const char* signature, std::string* failure = nullptr) {
        if (!pending) {
            if (failure) *failure = "no reply";
            return nullptr;
        }
        dbus_pending_call_block(pending);
        DBusMessage* reply = dbus_pending_call_steal_reply(pending);
        dbus_pending_call_unref(pending);
        if (!reply) {
            if (failure) *failure = "no reply";
            return nullptr;
        }
        DBusError error;
        dbus_error_init(&error);
        if (dbus_set_error_from_message(&error, reply)) {
            if (error.name && std::strcmp(error.name, DBUS_ERROR_NO_REPLY) == 0) timedOut_ = true;
            if (failure) *failure = error.message ? error.message : "no reply";
            dbus_error_free(&error);
            dbus_message_unref(reply);
            return nullptr;
        }
        if (!dbus_message_has_signature(reply, signature)) {
            if (failure) *failure = "the reply is of another type";
            dbus_message_unref(reply);
            return nullptr;
        }
        return reply;
    }

    DBusMessage* call(const Reference& object, const char* interface, const char* method, const char* signature,
                      const char* argument = nullptr, std::string* failure = nullptr) {
        return collect(ask(object, interface, method, argument), signature, failure);
    }

    // The frame of the last check, asked all at once: still active, the document it shows,
    // and the address of the document it showed then. The address counts only when the
    // frame still shows that document (the bus keeps the order of one sender's calls, so
    // it was read after the relation); else the shown document is asked. None when the
    // frame is no longer the active one.
    std::optional<PageAnswer> readKnownFrame(const Reference& frame) {
        Pending state = ask(frame, accessibleInterface, "GetState");
        Pending relations = ask(frame, accessibleInterface, "GetRelationSet");
        Pending attributes = shownDocument_ ? ask(*shownDocument_, documentInterface, "GetAttributes") : nullptr;
        dbus_connection_flush(bus_);
        // The browser answers each question in a write of its own, and a thread that waits
        // wakes for each: a sleep first, as long as the last answers took, lets them all
        // arrive.
        const auto sent = Clock::now();
        std::this_thread::sleep_for(settle_);
        Reply stateReply(collect(state, "au"));
        Reply relationsReply(collect(relations, "a(ua(so))"));
        std::string failure;
        Reply attributesReply(attributes ? collect(attributes, "a{ss}", &failure) : nullptr);
        learnAnswerTime(Clock::now() - sent);
        if (!isActive(stateReply)) return std::nullopt;
        std::optional<Reference> document = embeddedDocument(relationsReply);
        if (!document) {
            shownDocument_.reset();
            return PageAnswer{false, "no showing page in the active window"};
        }
        if (attributes && *document == *shownDocument_) {
            if (!attributesReply) return PageAnswer{false, "the page's address could not be read: " + failure};
            return documentAddress(attributesReply);
        }
        shownDocument_ = document;
        return documentAddress(*document);
    }

    // Longer at once when the answers came after the sleep, shorter little by little
    // while they were there: a sleep too short costs a wake-up more, one too long only
    // delays the check.
    void learnAnswerTime(Clock::duration answered) {
        using std::chrono::microseconds;
        constexpr microseconds shortest{1000}, longest{10000}, margin{200};
        auto took = std::chrono::duration_cast<microseconds>(answered);
        if (took > settle_ + margin) settle_ = std::min(longest, took + took / 8);
        else settle_ = std::max(shortest, settle_ - settle_ / 32);
    }

    std::vector<Reference> children(const Reference& object) {
        std::vector<Reference> found;
        Reply reply(call(object, accessibleInterface, "GetChildren", "a(so)"));
        if (!reply) return found;
        DBusMessageIter iter, array;
        dbus_message_iter_init(reply.message, &iter);
        dbus_message_iter_recurse(&iter, &array);
        for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&array))
            found.push_back(referenceAt(&array));
        return found;
    }

    // A bus name is never handed out twice, so its process is asked for once.
    bool isBrowser(const std::string& busName) {
        if (auto known = isBrowserByBusName_.find(busName); known != isBrowserByBusName_.end()) return known->second;
        Reply reply(call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", "u", busName.c_str()));
        dbus_uint32_t pid = 0;
        if (reply) dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
        bool matches = pid > 0 && isApplication_(browser_, pid);
        if (reply) isBrowserByBusName_[busName] = matches;
        // Chromium builds its tree, with its windows' states, once a client has asked the
        // application for its own bus address, as libatspi does at first contact.
        if (matches) {
            Reply address(call({busName, rootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress", "s"));
        }
        return matches;
    }

    PageAnswer readApplication(const Reference& application) {
        for (const Reference& frame : children({application.bus, rootPath})) {
            if (!isActive(frame)) continue;
            activeFrame_ = frame;
            return readFrame(frame);
        }
        return {false, "no active window of " + browser_};
    }

    PageAnswer readFrame(const Reference& frame) {
        Reply relations(call(frame, accessibleInterface, "GetRelationSet", "a(ua(so))"));
        shownDocument_ = embeddedDocument(relations);
        if (!shownDocument_) return {false, "no showing page in the active window"};
        return documentAddress(*shownDocument_);
    }

    bool isActive(const Reference& object) {
        Reply reply(call(object, accessibleInterface, "GetState", "au"));
        return isActive(reply);
    }

    static bool isActive(const Reply& reply) {
        if (!reply) return false;
        DBusMessageIter iter, array;
        dbus_message_iter_init(reply.message, &iter);
        dbus_message_iter_recurse(&iter, &array);
        if (dbus_message_iter_get_arg_type(&array) != DBUS_TYPE_UINT32) return false;
        dbus_uint32_t word = 0;
        dbus_message_iter_get_basic(&array, &word);
        return word & (1u << stateActive);
    }

    // The top-level document the frame shows, as the frame's relation set names it.
    static std::optional<Reference> embeddedDocument(const Reply& reply) {
        if (!reply) return std::nullopt;
        DBusMessageIter iter, relations;
        dbus_message_iter_init(reply.message, &iter);
        dbus_message_iter_recurse(&iter, &relations);
        for (; dbus_message_iter_get_arg_type(&relations) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&relations)) {
            DBusMessageIter relation, targets;
            dbus_message_iter_recurse(&relations, &relation);
            dbus_uint32_t type = 0;
            dbus_message_iter_get_basic(&relation, &type);
            dbus_message_iter_next(&relation);
            dbus_message_iter_recurse(&relation, &targets);
            if (type == relationEmbeds && dbus_message_iter_get_arg_type(&targets) == DBUS_TYPE_STRUCT)
                return referenceAt(&targets);
        }
        return std::nullopt;
    }

    // Chromium names the address "URI" and leaves it empty on its blank page; Firefox names
    // it "DocURL" and leaves it out for inline-data pages.
    PageAnswer documentAddress(const Reference& document) {
        std::string failure;
        Reply reply(call(document, documentInterface, "GetAttributes", "a{ss}", nullptr, &failure));
        if (!reply) return {false, "the page's address could not be read: " + failure};
        return documentAddress(reply);
    }

    static PageAnswer documentAddress(const Reply& reply) {
        DBusMessageIter iter, attributes;
        dbus_message_iter_init(reply.message, &iter);
        dbus_message_iter_recurse(&iter, &attributes);
        std::optional<std::string> uri, docUrl;
        for (; dbus_message_iter_get_arg_type(&attributes) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&attributes)) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&attributes, &entry);
            const char* key = "";
            const char* value = "";
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_get_basic(&entry, &value);
            if (!uri && std::strcmp(key, "URI") == 0) uri = value;
            if (!docUrl && std::strcmp(key, "DocURL") == 0) docUrl = value;
        }
        PageAnswer answer{false, "the page has no address"};
        if (uri && !uri->empty()) answer = {true, *uri};
        else if (docUrl && !docUrl->empty()) answer = {true, *docUrl};
        else if (uri) answer = {true, "about:blank"};
        if (answer.found && answer.text.size() > AtspiPageReader::addressLimit)
            answer = {false, "the address is longer than " + std::to_string(AtspiPageReader::addressLimit) + " bytes"};
        return answer;
    }

    DBusConnection* bus_;
    std::string browser_;
    std::chrono::milliseconds callTimeout_;
    AtspiPageReader::ProcessMatch isApplication_;
    Clock::time_point deadline_{};
    bool timedOut_ = false;
    std::map<std::string, bool> isBrowserByBusName_;
    std::optional<Reference> activeFrame_;
    std::optional<Reference> shownDocument_;  // the document activeFrame_ showed at the last check
    std::chrono::microseconds settle_{1000};
};

// One application's connection and what its checks remember. `mutex` is held for a whole
// check, so the sweep never closes a connection in use.
struct Session {
    std::mutex mutex;
    DBusConnection* bus = nullptr;
    std::unique_ptr<FrontPageReader> pages;
    Clock::time_point lastCheck{};

    void close() {
        pages.reset();
        release(bus);
        bus = nullptr;
    }
    ~Session() { close(); }
};

}  // namespace

struct AtspiPageReader::State {
    std::chrono::milliseconds idle;
    std::chrono::milliseconds budget;
    std::chrono::milliseconds callTimeout;
    ProcessMatch isApplication;
    mutable std::mutex mutex;  // guards the two fields below
    std::map<std::string, std::shared_ptr<Session>> sessions;
    bool sweepScheduled = false;

    std::shared_ptr<Session> session(const std::string& application) {
        std::lock_guard lock(mutex);
        std::shared_ptr<Session>& slot = sessions[application];
        if (!slot) slot = std::make_shared<Session>();
        return slot;
    }

    // Closes what has been idle for `idle` or lost its bus; the next time one may fall
    // idle, or none when nothing is open. Under `mutex`, so a check that opens a
    // connection meanwhile either is seen here or finds no sweep pending and asks for one.
    std::optional<Clock::time_point> sweep() {
        std::lock_guard lock(mutex);
        std::optional<Clock::time_point> next;
        auto now = Clock::now();
        for (const auto& [name, session] : sessions) {
            std::unique_lock sessionLock(session->mutex, std::try_to_lock);
            if (!sessionLock.owns_lock()) {
                next = now + idle;  // a check is running: not idle
                continue;
            }
            if (!session->bus) continue;
            if (now - session->lastCheck >= idle || !drain(session->bus, true)) {
                session->close();
                continue;
            }
            Clock::time_point due = session->lastCheck + idle;
            if (!next || due < *next) next = due;
        }
        sweepScheduled = next.has_value();
        return next;
    }
};

namespace {

// One pending sweep for all sessions, due when the oldest may fall idle: checks every 2 s
// wake the sweeper about once per idle period, not once per check.
void sweepAt(Clock::time_point due, const std::weak_ptr<AtspiPageReader::State>& weak,
             const std::weak_ptr<dispatch::DispatchQueue>& queue) {
    auto sweeper = queue.lock();
    if (!sweeper) return;
    sweeper->asyncAt(due, [weak, queue] {
        auto state = weak.lock();
        if (!state) return;
        if (std::optional<Clock::time_point> next = state->sweep()) sweepAt(*next, weak, queue);
    });
}

}  // namespace

bool AtspiPageReader::isBrowserProcess(const std::string& application, unsigned pid) {
    // Any build of the browser: Google Chrome answers the checks of Chromium's script.
    return browsers::isExecutableOf(application, procfs::executableNameOfProcess(pid).value_or(""));
}

AtspiPageReader::AtspiPageReader(std::chrono::milliseconds idle, std::chrono::milliseconds budget,
                                 std::chrono::milliseconds callTimeout, ProcessMatch isApplication)
    : state_(std::make_shared<State>()),
      sweeper_(std::make_shared<dispatch::DispatchQueue>("com.atspi.idle", "atspi.idle")) {
    dbus_threads_init_default();
    state_->idle = idle;
    state_->budget = budget;
    state_->callTimeout = callTimeout;
    state_->isApplication = std::move(isApplication);
}

AtspiPageReader::~AtspiPageReader() {
    sweeper_.reset();  // no sweep runs past here
    std::lock_guard lock(state_->mutex);
    state_->sessions.clear();
}

PageAnswer AtspiPageReader::frontPage(const std::string& application) {
    std::shared_ptr<Session> session = state_->session(application);
    PageAnswer answer;
    {
        std::lock_guard lock(session->mutex);
        const auto deadline = Clock::now() + state_->budget;
        auto open = [&] {
            int timeout = static_cast<int>(std::min(state_->budget, std::chrono::milliseconds(1000)).count());
            session->bus = accessibilityBus(timeout);
            if (session->bus)
                session->pages = std::make_unique<FrontPageReader>(session->bus, application, state_->callTimeout,
                                                                   state_->isApplication);
        };
        // Nothing is read before asking: a bus that went away since is noticed by the
        // questions, which then go to the bus there is now.
        if (session->bus && !drain(session->bus, false)) session->close();
        if (!session->bus) open();
        if (session->bus) {
            answer = session->pages->read(deadline);
            if (!answer.found && !dbus_connection_get_is_connected(session->bus)) {
                session->close();
                open();
                answer = session->bus ? session->pages->read(deadline) : PageAnswer{false, "no accessibility bus"};
            }
        } else {
            answer = {false, "no accessibility bus"};
        }
        session->lastCheck = Clock::now();
    }
    scheduleSweep();
    return answer;
}

std::size_t AtspiPageReader::openConnections() const {
    std::lock_guard lock(state_->mutex);
    std::size_t open = 0;
    for (const auto& [name, session] : state_->sessions) {
        std::lock_guard sessionLock(session->mutex);
        if (session->bus) ++open;
    }
    return open;
}

void AtspiPageReader::scheduleSweep() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->sweepScheduled) return;
        state_->sweepScheduled = true;
    }
    sweepAt(Clock::now() + state_->idle, state_, sweeper_);
}

}  // namespace atspi
