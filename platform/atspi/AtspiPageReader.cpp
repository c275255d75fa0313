#include "platform/atspi/AtspiPageReader.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

#include "platform/atspi/AccessibilityBusVariable.h"
#include "platform/browsers/BrowserExecutables.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/XdgFolders.h"
#include "platform/procfs/ProcessExecutable.h"

namespace atspi {

namespace {

using Clock = std::chrono::steady_clock;

// Values of the accessibility protocol.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* documentInterface = "org.a11y.atspi.Document";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* busDriver = "org.freedesktop.DBus";
constexpr const char* busDriverPath = "/org/freedesktop/DBus";
constexpr std::uint32_t stateActive = 1;
constexpr std::uint32_t relationEmbeds = 13;
// What is read of one reply at most: a browser has a few windows, a frame a few relations
// and a document a few attributes; a reply of millions of them is read no further.
constexpr std::size_t elementLimit = 256;
// An address list longer than this is no bus address.
constexpr std::size_t busAddressLimit = 4096;

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Reply = std::unique_ptr<sd_bus_message, MessageUnref>;

struct Reference {
    std::string bus;
    std::string path;
    bool operator==(const Reference& other) const { return bus == other.bus && path == other.path; }
};

bool isUniqueName(const std::string& name) {
    return !name.empty() && name[0] == ':' && sd_bus_service_name_is_valid(name.c_str()) > 0;
}

// The unix sockets of an address list: another transport starts a process (unixexec) or
// resolves a host name while it connects (tcp), neither of which a check may do.
std::string unixSocketsOf(const std::string& address) {
    if (address.size() > busAddressLimit) return {};
    std::string kept;
    std::size_t start = 0;
    while (start <= address.size()) {
        std::size_t end = std::min(address.find(';', start), address.size());
        std::string_view entry = std::string_view(address).substr(start, end - start);
        start = end + 1;
        if (entry.substr(0, 5) != "unix:") continue;
        if (!kept.empty()) kept += ';';
        kept += entry;
    }
    return kept;
}

// A bus connection that a check drives itself, up to its own deadline: sd-bus connects and
// authenticates without blocking, and every wait here is bounded by the caller's time.
//
// A reply is taken only from the connection its call went to: sd-bus matches a reply to
// its call by serial alone, and a bus daemon forwards a reply that nobody asked for, so
// the calls are sent without sd-bus's reply slots and their replies picked out by a filter
// that also compares the sender.
class Connection {
public:
    enum class Outcome { answered, timedOut, lost };

    static std::unique_ptr<Connection> open(const std::string& address) {
        std::string sockets = unixSocketsOf(address);
        if (sockets.empty()) return nullptr;
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return nullptr;
        auto connection = std::unique_ptr<Connection>(new Connection(bus));
        // No descriptors from the browser, and no autolaunch: the address is used as given.
        if (sd_bus_set_description(bus, "orvelin-atspi") < 0 || sd_bus_set_address(bus, sockets.c_str()) < 0 ||
            sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_negotiate_fds(bus, 0) < 0 ||
            sd_bus_add_filter(bus, nullptr, &Connection::filter, connection.get()) < 0 || sd_bus_start(bus) < 0)
            return nullptr;
        return connection;
    }
    ~Connection() {
        sd_bus_close(bus_);
        sd_bus_unref(bus_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a call that does not start its destination; its reply must come from `from`.
    // 0 when the destination or path is no valid name (nothing is sent) or the bus is gone.
    std::uint64_t send(const std::string& destination, const std::string& path, const char* interface,
                       const char* member, const char* argument, const std::string& from) {
        if (sd_bus_service_name_is_valid(destination.c_str()) <= 0 || sd_bus_object_path_is_valid(path.c_str()) <= 0)
            return 0;
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(bus_, &raw, destination.c_str(), path.c_str(), interface, member) < 0)
            return 0;
        Reply call(raw);
        std::uint64_t cookie = 0;
        if (sd_bus_message_set_auto_start(call.get(), 0) < 0 ||
            (argument && sd_bus_message_append(call.get(), "s", argument) < 0))
            return 0;
        int sent = sd_bus_send(bus_, call.get(), &cookie);
        if (sent < 0) {
            if (sd_bus_is_open(bus_) <= 0) lost_ = true;
            return 0;
        }
        awaited_[cookie] = from;
        return cookie;
    }

    // The reply (or error) to the call, waiting for it until the deadline.
    Reply reply(std::uint64_t cookie, Clock::time_point deadline, Outcome* outcome) {
        *outcome = Outcome::lost;
        if (!cookie) return nullptr;
        while (!lost_) {
            if (auto found = replies_.find(cookie); found != replies_.end()) {
                Reply reply = std::move(found->second);
                replies_.erase(found);
                *outcome = Outcome::answered;
                return reply;
            }
            if (!awaited_.count(cookie)) return nullptr;
            // Checked before each message: a peer that never stops sending holds a check
            // no longer than its deadline.
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                *outcome = Outcome::timedOut;
                return nullptr;
            }
            int processed = sd_bus_process(bus_, nullptr);
            if (processed < 0) break;
            if (processed > 0) continue;
            if (sd_bus_wait(bus_, static_cast<std::uint64_t>(left.count())) < 0) break;
        }
        lost_ = true;
        return nullptr;
    }

    // Forgets the calls of an earlier check, so that their late replies are dropped.
    void forgetCalls() {
        awaited_.clear();
        replies_.clear();
    }

    // Reads what has arrived, without waiting: a few messages at most, so that a flood
    // cannot hold the caller. False once the bus is gone.
    bool drain() {
        for (int message = 0; message < 64 && !lost_; ++message) {
            int processed = sd_bus_process(bus_, nullptr);
            if (processed < 0) lost_ = true;
            if (processed <= 0) break;
        }
        forgetCalls();
        return isConnected();
    }

    bool isConnected() const { return !lost_ && sd_bus_is_open(bus_) > 0; }

private:
    explicit Connection(sd_bus* bus) : bus_(bus) {}

    static int filter(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<Connection*>(data);
        std::uint8_t type = 0;
        std::uint64_t cookie = 0;
        if (sd_bus_message_get_type(message, &type) < 0 ||
            (type != SD_BUS_MESSAGE_METHOD_RETURN && type != SD_BUS_MESSAGE_METHOD_ERROR) ||
            sd_bus_message_get_reply_cookie(message, &cookie) < 0)
            return 0;
        auto awaited = self->awaited_.find(cookie);
        const char* sender = sd_bus_message_get_sender(message);
        if (awaited == self->awaited_.end() || !sender || awaited->second != sender) return 0;
        self->awaited_.erase(awaited);
        self->replies_[cookie] = Reply(sd_bus_message_ref(message));
        return 1;
    }

    sd_bus* bus_;
    bool lost_ = false;
    std::map<std::uint64_t, std::string> awaited_;  // call -> the connection its reply must come from
    std::map<std::uint64_t, Reply> replies_;
};

// The text of a reply's string, when the reply holds one string.
std::optional<std::string> stringOf(const Reply& reply) {
    const char* text = nullptr;
    if (!reply || sd_bus_message_is_method_error(reply.get(), nullptr) ||
        sd_bus_message_read(reply.get(), "s", &text) <= 0 || !text)
        return std::nullopt;
    return std::string(text);
}

std::string sessionBusAddress() {
    if (const char* variable = std::getenv("DBUS_SESSION_BUS_ADDRESS"); variable && *variable) return variable;
    std::optional<std::string> runtime = xdg::runtimeDir();
    if (!runtime) return {};
    std::string socket = *runtime + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return {};
    return "unix:path=" + socket;
}

// A call and its reply, until the deadline; none when there is no reply.
Reply ask(Connection& bus, const std::string& destination, const std::string& path, const char* interface,
          const char* member, const char* argument, const std::string& from, Clock::time_point deadline) {
    Connection::Outcome outcome;
    return bus.reply(bus.send(destination, path, interface, member, argument, from), deadline, &outcome);
}

// The connection that owns a name now, as the bus daemon says.
std::optional<std::string> ownerOf(Connection& bus, const char* name, Clock::time_point deadline) {
    std::optional<std::string> owner =
        stringOf(ask(bus, busDriver, busDriverPath, busDriver, "GetNameOwner", name, busDriver, deadline));
    if (!owner || !isUniqueName(*owner)) return std::nullopt;
    return owner;
}

// The accessibility bus as libatspi finds it: the variable, else the session's launcher.
// Never started: no bus daemon is launched from here.
std::unique_ptr<Connection> accessibilityBus(Clock::time_point deadline) {
    std::string address = sessionBusVariable();
    if (address.empty()) {
        std::unique_ptr<Connection> sessionBus = Connection::open(sessionBusAddress());
        if (!sessionBus) return nullptr;
        std::optional<std::string> launcher = ownerOf(*sessionBus, "org.a11y.Bus", deadline);
        if (!launcher) return nullptr;
        address = stringOf(ask(*sessionBus, *launcher, "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                               *launcher, deadline))
                      .value_or("");
    }
    return Connection::open(address);
}

// Plain method calls: no event subscriptions and no object cache, so nothing of the
// browser's tree is asked for or kept besides the few objects below. Every object a
// browser names is asked on the browser's own connection: a reference to another one, or
// a name that is no bus name, is a failed check and never a call.
class FrontPageReader {
public:
    FrontPageReader(Connection* bus, std::string browser, std::chrono::milliseconds callTimeout,
                    AtspiPageReader::ProcessMatch isApplication)
        : bus_(bus), browser_(std::move(browser)), callTimeout_(callTimeout), isApplication_(std::move(isApplication)) {}

    PageAnswer read(Clock::time_point deadline) {
        deadline_ = deadline;
        timedOut_ = false;
        bus_->forgetCalls();
        PageAnswer answer = readFront();
        if (timedOut_ && !answer.found) answer = {false, "the accessibility bus gave no answer in time"};
        return answer;
    }

    // Whether a question of the last check went unanswered: what arrives later on the
    // connection (the rest of a message, or nothing ever) is not waited for again.
    bool timedOut() const { return timedOut_; }

private:
    // A question sent and not yet answered, with the time its answer may take; its answer
    // is taken with `collect`. Cookie 0: not asked.
    struct Pending {
        std::uint64_t cookie = 0;
        Clock::time_point expiry{};
    };

    PageAnswer readFront() {
        // The window that was active at the last check mostly still is: three calls at once
        // instead of listing the applications and their windows again.
        if (activeFrame_) {
            if (std::optional<PageAnswer> answer = readKnownFrame(*activeFrame_)) return *answer;
        }
        activeFrame_.reset();
        shownDocument_.reset();
        PageAnswer answer{false, "no accessible application of " + browser_};
        std::optional<std::string> registry = ownerOf(*bus_, "org.a11y.atspi.Registry", deadline_);
        if (!registry) {
            if (Clock::now() >= deadline_) timedOut_ = true;
            return answer;
        }
        for (const Reference& application : children({*registry, rootPath})) {
            if (!isUniqueName(application.bus) || !isBrowser(application.bus)) continue;
            answer = readApplication(application.bus);
            if (answer.found) break;
        }
        return answer;
    }

    Pending ask(const Reference& object, const char* interface, const char* method, const char* argument = nullptr) {
        auto now = Clock::now();
        if (now >= deadline_) {
            timedOut_ = true;
            return {};
        }
        return {bus_->send(object.bus, object.path, interface, method, argument, object.bus),
                std::min(deadline_, now + callTimeout_)};
    }

    // The reply when it has the signature asked for; else none, with the reason in
    // `failure` when one is asked for. Waits for the answer when it has not come yet.
    Reply collect(const Pending& pending, const char* signature, std::string* failure = nullptr) {
        auto fail = [&](std::string reason) {
            if (failure) *failure = std::move(reason);
            return Reply();
        };
        if (!pending.cookie) return fail("no reply");
        Connection::Outcome outcome;
        Reply reply = bus_->reply(pending.cookie, pending.expiry, &outcome);
        if (outcome == Connection::Outcome::timedOut) timedOut_ = true;
        if (!reply) return fail("no reply");
        if (sd_bus_message_is_method_error(reply.get(), nullptr)) {
            const sd_bus_error* error = sd_bus_message_get_error(reply.get());
            std::string text = error && error->message ? error->message : error && error->name ? error->name : "";
            return fail(text.empty() ? "no reply" : text);
        }
        const char* has = sd_bus_message_get_signature(reply.get(), 1);
        if (!has || std::strcmp(has, signature) != 0) return fail("the reply is of another type");
        return reply;
    }

    Reply call(const Reference& object, const char* interface, const char* method, const char* signature,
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
        Pending attributes = shownDocument_ ? ask(*shownDocument_, documentInterface, "GetAttributes") : Pending{};
        // The browser answers each question in a write of its own, and a thread that waits
        // wakes for each: a sleep first, as long as the last answers took, lets them all
        // arrive.
        const auto sent = Clock::now();
        std::this_thread::sleep_for(settle_);
        Reply stateReply = collect(state, "au");
        Reply relationsReply = collect(relations, "a(ua(so))");
        std::string failure;
        Reply attributesReply = attributes.cookie ? collect(attributes, "a{ss}", &failure) : Reply();
        learnAnswerTime(Clock::now() - sent);
        if (!isActive(stateReply)) return std::nullopt;
        std::optional<Reference> document = embeddedDocument(relationsReply, frame.bus);
        if (!document) {
            shownDocument_.reset();
            return PageAnswer{false, "no showing page in the active window"};
        }
        if (attributes.cookie && *document == *shownDocument_) {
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
        Reply reply = call(object, accessibleInterface, "GetChildren", "a(so)");
        if (!reply || sd_bus_message_enter_container(reply.get(), 'a', "(so)") <= 0) return found;
        const char* name = nullptr;
        const char* path = nullptr;
        while (found.size() < elementLimit && sd_bus_message_read(reply.get(), "(so)", &name, &path) > 0)
            found.push_back({name, path});
        return found;
    }

    // A bus name is never handed out twice, so its process is asked for once.
    bool isBrowser(const std::string& busName) {
        if (auto known = isBrowserByBusName_.find(busName); known != isBrowserByBusName_.end()) return known->second;
        Reply reply = call({busDriver, busDriverPath}, busDriver, "GetConnectionUnixProcessID", "u", busName.c_str());
        std::uint32_t pid = 0;
        if (reply && sd_bus_message_read(reply.get(), "u", &pid) <= 0) pid = 0;
        bool matches = pid > 0 && isApplication_(browser_, pid);
        if (reply && isBrowserByBusName_.size() < elementLimit) isBrowserByBusName_[busName] = matches;
        // Chromium builds its tree, with its windows' states, once a client has asked the
        // application for its own bus address, as libatspi does at first contact.
        if (matches) call({busName, rootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress", "s");
        return matches;
    }

    PageAnswer readApplication(const std::string& application) {
        for (const Reference& frame : children({application, rootPath})) {
            if (frame.bus != application) continue;
            if (!isActive(frame)) continue;
            activeFrame_ = frame;
            return readFrame(frame);
        }
        return {false, "no active window of " + browser_};
    }

    PageAnswer readFrame(const Reference& frame) {
        Reply relations = call(frame, accessibleInterface, "GetRelationSet", "a(ua(so))");
        shownDocument_ = embeddedDocument(relations, frame.bus);
        if (!shownDocument_) return {false, "no showing page in the active window"};
        return documentAddress(*shownDocument_);
    }

    bool isActive(const Reference& object) {
        return isActive(call(object, accessibleInterface, "GetState", "au"));
    }

    static bool isActive(const Reply& reply) {
        std::uint32_t word = 0;
        return reply && sd_bus_message_enter_container(reply.get(), 'a', "u") > 0 &&
               sd_bus_message_read(reply.get(), "u", &word) > 0 && (word & (1u << stateActive));
    }

    // The top-level document the frame shows, as the frame's relation set names it; none
    // when it is named on another connection than the frame's.
    static std::optional<Reference> embeddedDocument(const Reply& reply, const std::string& application) {
        if (!reply || sd_bus_message_enter_container(reply.get(), 'a', "(ua(so))") <= 0) return std::nullopt;
        for (std::size_t relation = 0; relation < elementLimit; ++relation) {
            if (sd_bus_message_enter_container(reply.get(), 'r', "ua(so)") <= 0) return std::nullopt;
            std::uint32_t type = 0;
            if (sd_bus_message_read(reply.get(), "u", &type) <= 0) return std::nullopt;
            if (type == relationEmbeds) {
                const char* name = nullptr;
                const char* path = nullptr;
                if (sd_bus_message_enter_container(reply.get(), 'a', "(so)") <= 0 ||
                    sd_bus_message_read(reply.get(), "(so)", &name, &path) <= 0)
                    return std::nullopt;
                if (application != name) return std::nullopt;
                return Reference{name, path};
            }
            if (sd_bus_message_skip(reply.get(), "a(so)") < 0 || sd_bus_message_exit_container(reply.get()) < 0)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Chromium names the address "URI" and leaves it empty on its blank page; Firefox names
    // it "DocURL" and leaves it out for inline-data pages.
    PageAnswer documentAddress(const Reference& document) {
        std::string failure;
        Reply reply = call(document, documentInterface, "GetAttributes", "a{ss}", nullptr, &failure);
        if (!reply) return {false, "the page's address could not be read: " + failure};
        return documentAddress(reply);
    }

    static PageAnswer documentAddress(const Reply& reply) {
        if (sd_bus_message_enter_container(reply.get(), 'a', "{ss}") <= 0)
            return {false, "the page's attributes could not be read"};
        std::optional<std::string> uri, docUrl;
        const char* key = nullptr;
        const char* value = nullptr;
        int read = 0;
        for (std::size_t entry = 0; entry < elementLimit; ++entry) {
            read = sd_bus_message_read(reply.get(), "{ss}", &key, &value);
            if (read <= 0) break;
            if (!uri && std::strcmp(key, "URI") == 0) uri = value;
            if (!docUrl && std::strcmp(key, "DocURL") == 0) docUrl = value;
        }
        if (read < 0) return {false, "the page's attributes could not be read"};
        PageAnswer answer{false, "the page has no address"};
        if (uri && !uri->empty()) answer = {true, *uri};
        else if (docUrl && !docUrl->empty()) answer = {true, *docUrl};
        else if (uri) answer = {true, "about:blank"};
        if (answer.found && answer.text.size() > AtspiPageReader::addressLimit)
            answer = {false, "the address is longer than " + std::to_string(AtspiPageReader::addressLimit) + " bytes"};
        return answer;
    }

    Connection* bus_;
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
    std::unique_ptr<Connection> bus;
    std::unique_ptr<FrontPageReader> pages;
    Clock::time_point lastCheck{};

    void close() {
        pages.reset();
        bus.reset();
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
            if (now - session->lastCheck >= idle || !session->bus->drain()) {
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
        // One budget for the whole check: finding the bus, every socket of its address,
        // connecting, and the questions.
        const auto deadline = Clock::now() + state_->budget;
        auto open = [&] {
            session->bus = accessibilityBus(std::min(deadline, Clock::now() + std::chrono::seconds(1)));
            if (session->bus)
                session->pages = std::make_unique<FrontPageReader>(session->bus.get(), application,
                                                                   state_->callTimeout, state_->isApplication);
        };
        // Nothing is read before asking: a bus that went away since is noticed by the
        // questions, which then go to the bus there is now.
        if (session->bus && !session->bus->isConnected()) session->close();
        if (!session->bus) open();
        if (session->bus) {
            answer = session->pages->read(deadline);
            if (!answer.found && !session->bus->isConnected() && Clock::now() < deadline) {
                session->close();
                open();
                answer = session->bus ? session->pages->read(deadline) : PageAnswer{false, "no accessibility bus"};
            }
            // A connection that left a question unanswered may hold part of a message that
            // never ends: the next check starts on a new one.
            if (session->bus && session->pages->timedOut()) session->close();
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
