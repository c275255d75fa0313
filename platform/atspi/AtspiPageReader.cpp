#include "platform/atspi/AtspiPageReader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/browsers/BrowserExecutables.h"
#include "platform/dbus/DBusWire.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/procfs/ProcessExecutable.h"

namespace atspi {

namespace {

using Clock = std::chrono::steady_clock;

// Values of the accessibility protocol.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* documentInterface = "org.a11y.atspi.Document";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr std::uint32_t stateActive = 1;
constexpr std::uint32_t relationEmbeds = 13;

using dbuswire::BodyReader;
using dbuswire::Connection;
using Reply = std::optional<dbuswire::Message>;

struct Reference {
    std::string bus;
    std::string path;
    bool operator==(const Reference& other) const { return bus == other.bus && path == other.path; }
};

// The (so) structure at the reader.
Reference referenceAt(BodyReader& reader) {
    reader.align(8);
    std::string_view name = reader.string();
    std::string_view path = reader.string();
    return {std::string(name), std::string(path)};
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
// Never started: no bus daemon is launched from here.
std::unique_ptr<Connection> accessibilityBus(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string address;
    if (const char* variable = std::getenv("AT_SPI_BUS_ADDRESS"); variable && *variable) {
        address = variable;
    } else {
        std::string session = sessionBusAddress();
        if (session.empty()) return nullptr;
        std::unique_ptr<Connection> sessionBus = Connection::open(session, timeout);
        if (!sessionBus) return nullptr;
        std::uint32_t call = sessionBus->queueCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        Reply reply;
        if (sessionBus->flush(deadline)) reply = sessionBus->reply(call, deadline);
        if (reply && reply->type == dbuswire::Message::methodReturn && reply->signature == "s") {
            BodyReader reader(*reply);
            std::string_view text = reader.string();
            if (reader.ok()) address = text;
        }
    }
    if (address.empty()) return nullptr;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? Connection::open(address, left) : nullptr;
}

// Plain method calls: no event subscriptions and no object cache, so nothing of the
// browser's tree is asked for or kept besides the few objects below.
class FrontPageReader {
public:
    FrontPageReader(Connection* bus, std::string browser, std::chrono::milliseconds callTimeout,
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
    // A question queued and not yet answered, with the time its answer may take; its
    // answer is taken with `collect`. Serial 0: not asked.
    struct Pending {
        std::uint32_t serial = 0;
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
        for (const Reference& application : children({"org.a11y.atspi.Registry", rootPath})) {
            if (!isBrowser(application.bus)) continue;
            answer = readApplication(application);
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
        return {bus_->queueCall(object.bus, object.path, interface, method, argument),
                std::min(deadline_, now + callTimeout_)};
    }

    // The reply when it has the signature asked for; else none, with the reason in
    // `failure` when one is asked for. Sends what is queued, and waits for the answer when
    // it has not come yet.
    Reply collect(const Pending& pending, const char* signature, std::string* failure = nullptr) {
        auto fail = [&](std::string reason) {
            if (failure) *failure = std::move(reason);
            return Reply();
        };
        if (!pending.serial || !bus_->flush(pending.expiry)) return fail("no reply");
        Connection::Outcome outcome;
        Reply reply = bus_->reply(pending.serial, pending.expiry, &outcome);
        if (outcome == Connection::Outcome::timedOut) timedOut_ = true;
        if (!reply) return fail("no reply");
        if (reply->type == dbuswire::Message::error) {
            std::string text = reply->errorName;
            if (reply->signature.substr(0, 1) == "s") {
                BodyReader reader(*reply);
                std::string_view message = reader.string();
                if (reader.ok()) text = message;
            }
            return fail(text.empty() ? "no reply" : text);
        }
        if (reply->signature != signature) return fail("the reply is of another type");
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
        // One write for the three.
        bus_->flush(deadline_);
        // The browser answers each question in a write of its own, and a thread that waits
        // wakes for each: a sleep first, as long as the last answers took, lets them all
        // arrive.
        const auto sent = Clock::now();
        std::this_thread::sleep_for(settle_);
        Reply stateReply = collect(state, "au");
        Reply relationsReply = collect(relations, "a(ua(so))");
        std::string failure;
        Reply attributesReply = attributes.serial ? collect(attributes, "a{ss}", &failure) : Reply();
        learnAnswerTime(Clock::now() - sent);
        if (!isActive(stateReply)) return std::nullopt;
        std::optional<Reference> document = embeddedDocument(relationsReply);
        if (!document) {
            shownDocument_.reset();
            return PageAnswer{false, "no showing page in the active window"};
        }
        if (attributes.serial && *document == *shownDocument_) {
            if (!attributesReply) return PageAnswer{false, "the page's address could not be read: " + failure};
            return documentAddress(*attributesReply);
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
        if (!reply) return found;
        BodyReader reader(*reply);
        std::size_t end = reader.array(8);
        while (reader.more(end)) {
            Reference child = referenceAt(reader);
            if (reader.ok()) found.push_back(std::move(child));
        }
        return found;
    }

    // A bus name is never handed out twice, so its process is asked for once.
    bool isBrowser(const std::string& busName) {
        if (auto known = isBrowserByBusName_.find(busName); known != isBrowserByBusName_.end()) return known->second;
        Reply reply = call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", "u", busName.c_str());
        std::uint32_t pid = 0;
        if (reply) {
            BodyReader reader(*reply);
            pid = reader.u32();
            if (!reader.ok()) pid = 0;
        }
        bool matches = pid > 0 && isApplication_(browser_, pid);
        if (reply) isBrowserByBusName_[busName] = matches;
        // Chromium builds its tree, with its windows' states, once a client has asked the
        // application for its own bus address, as libatspi does at first contact.
        if (matches) {
            Reply address = call({busName, rootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress", "s");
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
        Reply relations = call(frame, accessibleInterface, "GetRelationSet", "a(ua(so))");
        shownDocument_ = embeddedDocument(relations);
        if (!shownDocument_) return {false, "no showing page in the active window"};
        return documentAddress(*shownDocument_);
    }

    bool isActive(const Reference& object) {
        return isActive(call(object, accessibleInterface, "GetState", "au"));
    }

    static bool isActive(const Reply& reply) {
        if (!reply) return false;
        BodyReader reader(*reply);
        std::size_t end = reader.array(4);
        if (!reader.more(end)) return false;
        std::uint32_t word = reader.u32();
        return reader.ok() && (word & (1u << stateActive));
    }

    // The top-level document the frame shows, as the frame's relation set names it.
    static std::optional<Reference> embeddedDocument(const Reply& reply) {
        if (!reply) return std::nullopt;
        BodyReader reader(*reply);
        std::size_t relations = reader.array(8);
        while (reader.more(relations)) {
            reader.align(8);
            std::uint32_t type = reader.u32();
            std::size_t targets = reader.array(8);
            if (type == relationEmbeds && reader.more(targets)) {
                Reference document = referenceAt(reader);
                if (reader.ok()) return document;
            }
            reader.seek(targets);
        }
        return std::nullopt;
    }

    // Chromium names the address "URI" and leaves it empty on its blank page; Firefox names
    // it "DocURL" and leaves it out for inline-data pages.
    PageAnswer documentAddress(const Reference& document) {
        std::string failure;
        Reply reply = call(document, documentInterface, "GetAttributes", "a{ss}", nullptr, &failure);
        if (!reply) return {false, "the page's address could not be read: " + failure};
        return documentAddress(*reply);
    }

    static PageAnswer documentAddress(const dbuswire::Message& reply) {
        BodyReader reader(reply);
        std::size_t end = reader.array(8);
        std::optional<std::string> uri, docUrl;
        while (reader.more(end)) {
            reader.align(8);
            std::string_view key = reader.string();
            std::string_view value = reader.string();
            if (!reader.ok()) break;
            if (!uri && key == "URI") uri = value;
            if (!docUrl && key == "DocURL") docUrl = value;
        }
        if (!reader.ok()) return {false, "the page's attributes could not be read"};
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
        const auto deadline = Clock::now() + state_->budget;
        auto open = [&] {
            session->bus = accessibilityBus(std::min(state_->budget, std::chrono::milliseconds(1000)));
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
            if (!answer.found && !session->bus->isConnected()) {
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
