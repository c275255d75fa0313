// Answers the program's page checks (`platform/atspi/KeptReaderClient`): the address of the
// page shown in the active window of one browser, read over the accessibility bus on one
// connection kept for as long as checks keep coming. Started by the first check with the
// socket already bound; ends after `idleSeconds` without a check, or when the accessibility
// bus goes away.
//
// Chromium crashes when its tree is searched or its objects' attributes are asked for while
// the address bar's popup rebuilds its part of the tree, so the page is reached without
// walking anything: the active frame's "embeds" relation names the document it shows, and
// that document is asked for its address only.
//
// The bus is spoken through libdbus in this one thread, with no worker thread to hand
// replies over (GDBus cost about 25 wake-ups per check). A check asks its three questions
// at once (the window's state, the document it shows, the address of the document it
// showed at the last check), so it waits for the bus once, not three times.

#include <dbus/dbus.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/atspi/ReaderSocket.h"
#include "platform/browsers/BrowserExecutables.h"
#include "platform/procfs/ProcessExecutable.h"

namespace {

constexpr int idleSeconds = 10;
// Stay well inside the caller's time-out when a browser does not answer.
constexpr int callTimeoutMs = 400;

// Values of the accessibility protocol.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* documentInterface = "org.a11y.atspi.Document";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr dbus_uint32_t stateActive = 1;
constexpr dbus_uint32_t relationEmbeds = 13;

struct Answer {
    bool found = false;
    std::string text;  // the address, or the reason there is none
};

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

// Plain method calls on the accessibility bus: no event subscriptions and no object cache,
// so nothing of the browser's tree is asked for or kept besides the few objects below.
class FrontPageReader {
public:
    FrontPageReader(DBusConnection* bus, std::string browser) : bus_(bus), browser_(std::move(browser)) {}

    Answer read() {
        // The window that was active at the last check mostly still is: three calls instead
        // of listing the applications and their windows again.
        if (activeFrame_) {
            if (std::optional<Answer> answer = readKnownFrame(*activeFrame_)) return *answer;
        }
        activeFrame_.reset();
        shownDocument_.reset();
        Answer answer{false, "no accessible application of " + browser_};
        for (const Reference& application : children({"org.a11y.atspi.Registry", rootPath})) {
            if (!isBrowser(application.bus)) continue;
            answer = readApplication(application);
            if (answer.found) break;
        }
        return answer;
    }

private:
    // A question sent and not yet answered; its answer is taken with `collect`.
    using Pending = DBusPendingCall*;

    Pending ask(const Reference& object, const char* interface, const char* method, const char* argument = nullptr) {
        DBusMessage* message = dbus_message_new_method_call(object.bus.c_str(), object.path.c_str(), interface, method);
        if (!message) return nullptr;
        dbus_message_set_auto_start(message, FALSE);
        if (argument) dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        DBusPendingCall* pending = nullptr;
        if (!dbus_connection_send_with_reply(bus_, message, &pending, callTimeoutMs)) pending = nullptr;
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
    // it is read after the relation); else the shown document is asked. None when the frame
    // is no longer the active one.
    std::optional<Answer> readKnownFrame(const Reference& frame) {
        Pending state = ask(frame, accessibleInterface, "GetState");
        Pending relations = ask(frame, accessibleInterface, "GetRelationSet");
        Pending attributes = shownDocument_ ? ask(*shownDocument_, documentInterface, "GetAttributes") : nullptr;
        dbus_connection_flush(bus_);
        Reply stateReply(collect(state, "au"));
        Reply relationsReply(collect(relations, "a(ua(so))"));
        std::string failure;
        Reply attributesReply(attributes ? collect(attributes, "a{ss}", &failure) : nullptr);
        if (!isActive(stateReply)) return std::nullopt;
        std::optional<Reference> document = embeddedDocument(relationsReply);
        if (!document) {
            shownDocument_.reset();
            return Answer{false, "no showing page in the active window"};
        }
        if (attributes && *document == *shownDocument_) {
            if (!attributesReply) return Answer{false, "the page's address could not be read: " + failure};
            return documentAddress(attributesReply);
        }
        shownDocument_ = document;
        return documentAddress(*document);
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
        // Any build of the browser: Google Chrome answers the checks of Chromium's script.
        bool matches = pid > 0 && browsers::isExecutableOf(browser_, procfs::executableNameOfProcess(pid).value_or(""));
        if (reply) isBrowserByBusName_[busName] = matches;
        // Chromium builds its tree, with its windows' states, once a client has asked the
        // application for its own bus address, as libatspi does at first contact.
        if (matches) {
            Reply address(call({busName, rootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress", "s"));
        }
        return matches;
    }

    Answer readApplication(const Reference& application) {
        for (const Reference& frame : children({application.bus, rootPath})) {
            if (!isActive(frame)) continue;
            activeFrame_ = frame;
            return readFrame(frame);
        }
        return {false, "no active window of " + browser_};
    }

    Answer readFrame(const Reference& frame) {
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
    Answer documentAddress(const Reference& document) {
        std::string failure;
        Reply reply(call(document, documentInterface, "GetAttributes", "a{ss}", nullptr, &failure));
        if (!reply) return {false, "the page's address could not be read: " + failure};
        return documentAddress(reply);
    }

    static Answer documentAddress(const Reply& reply) {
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
        Answer answer{false, "the page has no address"};
        if (uri && !uri->empty()) answer = {true, *uri};
        else if (docUrl && !docUrl->empty()) answer = {true, *docUrl};
        else if (uri) answer = {true, "about:blank"};
        if (answer.found && answer.text.size() > atspi_reader::addressLimit)
            answer = {false, "the address is longer than " + std::to_string(atspi_reader::addressLimit) + " bytes"};
        return answer;
    }

    DBusConnection* bus_;
    std::string browser_;
    std::map<std::string, bool> isBrowserByBusName_;
    std::optional<Reference> activeFrame_;
    std::optional<Reference> shownDocument_;  // the document activeFrame_ showed at the last check
};

// The accessibility bus as libatspi finds it: the variable, else the session's launcher.
DBusConnection* accessibilityBus() {
    std::string address;
    if (const char* variable = std::getenv("AT_SPI_BUS_ADDRESS"); variable && *variable) {
        address = variable;
    } else {
        DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
        if (!session) return nullptr;
        dbus_connection_set_exit_on_disconnect(session, FALSE);
        DBusMessage* message = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        DBusMessage* reply = message ? dbus_connection_send_with_reply_and_block(session, message, 2000, nullptr) : nullptr;
        const char* text = nullptr;
        if (reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            address = text;
        if (reply) dbus_message_unref(reply);
        if (message) dbus_message_unref(message);
        dbus_connection_close(session);
        dbus_connection_unref(session);
    }
    if (address.empty()) return nullptr;
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), nullptr);
    if (!bus) return nullptr;
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!dbus_bus_register(bus, nullptr)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return nullptr;
    }
    return bus;
}

void send(int fd, const Answer& answer) {
    std::string message(1, answer.found ? atspi_reader::answerAddress : atspi_reader::answerReason);
    message += answer.text;
    message += atspi_reader::answerEnd;
    std::size_t sent = 0;
    while (sent < message.size()) {
        ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the check was given up (its time-out)
        sent += static_cast<std::size_t>(n);
    }
}

// Without a bus there is nothing to keep running for: the waiting checks get the reason.
void refuseAll(int listener, const char* reason) {
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ::close(fd))
        send(fd, {false, reason});
}

// Reads what the bus sent besides replies (signals such as NameAcquired) and drops it.
// False once the bus has gone away.
bool drainBus(DBusConnection* bus) {
    dbus_connection_read_write(bus, 0);
    while (DBusMessage* message = dbus_connection_pop_message(bus)) dbus_message_unref(message);
    return dbus_connection_get_is_connected(bus);
}

// Questions until `idleSeconds` pass without one or the bus goes away; the process wakes
// for a question, for the bus, or at the idle deadline, never on a tick.
void serve(int listener, DBusConnection* bus, FrontPageReader& pages) {
    using Clock = std::chrono::steady_clock;
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    auto lastCheck = Clock::now();
    while (drainBus(bus)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastCheck + std::chrono::seconds(idleSeconds) -
                                                                          Clock::now());
        if (left.count() <= 0) return;
        pollfd fds[2] = {{listener, POLLIN, 0}, {busFd, POLLIN, 0}};
        int ready = ::poll(fds, busFd >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (atspi_reader::peerIsSameUser(fd)) send(fd, pages.read());
        ::close(fd);
        lastCheck = Clock::now();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--listen-fd") != 0) {
        std::fprintf(stderr, "usage: %s --listen-fd FD EXECUTABLE-NAME (started by the program's page check)\n", argv[0]);
        return 2;
    }
    int listener = std::atoi(argv[2]);
    if (listener < 3 || ::fcntl(listener, F_GETFD) < 0) return 2;
    // The process that started this one waits for its child: it ends at once, and the
    // reader lives on without a parent to reap it.
    if (pid_t child = ::fork(); child != 0) ::_exit(child < 0 ? 1 : 0);
    // Nothing inherited besides the socket and the standard descriptors.
    ::close_range(3, static_cast<unsigned>(listener) - 1, 0);
    ::close_range(static_cast<unsigned>(listener) + 1, ~0u, 0);
    ::fcntl(listener, F_SETFD, FD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);

    DBusConnection* bus = accessibilityBus();
    if (!bus) {
        refuseAll(listener, "no accessibility bus");
        return 1;
    }
    FrontPageReader pages(bus, argv[3]);
    serve(listener, bus, pages);
    // Give up the name before anything else: a check arriving now starts a new reader.
    ::close(listener);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return 0;
}
