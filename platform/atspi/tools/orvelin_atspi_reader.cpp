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

#include <gio/gio.h>
#include <glib-unix.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <map>
#include <optional>
#include <vector>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/atspi/ReaderSocket.h"
#include "platform/procfs/ProcessExecutable.h"

namespace {

constexpr guint idleSeconds = 10;
// Stay well inside the caller's time-out when a browser does not answer.
constexpr int callTimeoutMs = 400;

// Values of the accessibility protocol.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr guint stateActive = 1;
constexpr guint relationEmbeds = 13;

struct Answer {
    bool found = false;
    std::string text;  // the address, or the reason there is none
};

struct Reference {
    std::string bus;
    std::string path;
};

// Plain method calls on the accessibility bus: no event subscriptions and no object cache,
// so nothing of the browser's tree is asked for or kept besides the few objects below.
class FrontPageReader {
public:
    FrontPageReader(GDBusConnection* bus, std::string browser) : bus_(bus), browser_(std::move(browser)) {}

    Answer read() {
        // The window that was active at the last check mostly still is: three calls instead
        // of listing the applications and their windows again.
        if (activeFrame_ && isActive(*activeFrame_)) return readFrame(*activeFrame_);
        activeFrame_.reset();
        Answer answer{false, "no accessible application of " + browser_};
        for (const Reference& application : children({"org.a11y.atspi.Registry", rootPath})) {
            if (!isBrowser(application.bus)) continue;
            answer = readApplication(application);
            if (answer.found) break;
        }
        return answer;
    }

private:
    // The reply, or null with the reason in `failure` when one is asked for.
    GVariant* call(const Reference& object, const char* interface, const char* method, GVariant* parameters,
                   const char* replyType, std::string* failure = nullptr) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus_, object.bus.c_str(), object.path.c_str(), interface, method,
                                                      parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                      callTimeoutMs, nullptr, &error);
        if (error && failure) *failure = error->message;
        g_clear_error(&error);
        return reply;
    }

    std::vector<Reference> children(const Reference& object) {
        std::vector<Reference> found;
        GVariant* reply = call(object, accessibleInterface, "GetChildren", nullptr, "(a(so))");
        if (!reply) return found;
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(a(so))", &iter);
        const char* name = nullptr;
        const char* path = nullptr;
        while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) found.push_back({name, path});
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return found;
    }

    // A bus name is never handed out twice, so its process is asked for once.
    bool isBrowser(const std::string& busName) {
        if (auto known = isBrowserByBusName_.find(busName); known != isBrowserByBusName_.end()) return known->second;
        GVariant* reply = call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
                               "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), "(u)");
        guint32 pid = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &pid);
            g_variant_unref(reply);
        }
        // Named as the front-application layer names the browser's process.
        bool matches = pid > 0 && procfs::executableNameOfProcess(pid).value_or("") == browser_;
        if (reply) isBrowserByBusName_[busName] = matches;
        // Chromium builds its tree, with its windows' states, once a client has asked the
        // application for its own bus address, as libatspi does at first contact.
        if (matches) {
            if (GVariant* address = call({busName, rootPath}, "org.a11y.atspi.Application", "GetApplicationBusAddress",
                                         nullptr, "(s)"))
                g_variant_unref(address);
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
        auto document = embeddedDocument(frame);
        if (!document) return {false, "no showing page in the active window"};
        return documentAddress(*document);
    }

    bool isActive(const Reference& object) {
        GVariant* reply = call(object, accessibleInterface, "GetState", nullptr, "(au)");
        if (!reply) return false;
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(au)", &iter);
        guint32 word = 0;
        bool active = g_variant_iter_next(iter, "u", &word) && (word & (1u << stateActive));
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return active;
    }

    // The top-level document the frame shows, as the frame itself names it.
    std::optional<Reference> embeddedDocument(const Reference& frame) {
        GVariant* reply = call(frame, accessibleInterface, "GetRelationSet", nullptr, "(a(ua(so)))");
        if (!reply) return std::nullopt;
        std::optional<Reference> document;
        GVariant* relations = g_variant_get_child_value(reply, 0);
        for (gsize i = 0; i < g_variant_n_children(relations) && !document; ++i) {
            GVariant* relation = g_variant_get_child_value(relations, i);
            guint32 type = 0;
            GVariant* targets = nullptr;
            g_variant_get(relation, "(u@a(so))", &type, &targets);
            if (type == relationEmbeds && g_variant_n_children(targets) > 0) {
                const char* name = nullptr;
                const char* path = nullptr;
                g_variant_get_child(targets, 0, "(&s&o)", &name, &path);
                document = Reference{name, path};
            }
            g_variant_unref(targets);
            g_variant_unref(relation);
        }
        g_variant_unref(relations);
        g_variant_unref(reply);
        return document;
    }

    // Chromium names the address "URI" and leaves it empty on its blank page; Firefox names
    // it "DocURL" and leaves it out for inline-data pages.
    Answer documentAddress(const Reference& document) {
        std::string failure;
        GVariant* reply = call(document, "org.a11y.atspi.Document", "GetAttributes", nullptr, "(a{ss})", &failure);
        if (!reply) return {false, "the page's address could not be read: " + failure};
        GVariant* attributes = g_variant_get_child_value(reply, 0);
        const char* uri = nullptr;
        const char* docUrl = nullptr;
        bool hasUri = g_variant_lookup(attributes, "URI", "&s", &uri);
        g_variant_lookup(attributes, "DocURL", "&s", &docUrl);
        Answer answer{false, "the page has no address"};
        if (uri && *uri) answer = {true, uri};
        else if (docUrl && *docUrl) answer = {true, docUrl};
        else if (hasUri) answer = {true, "about:blank"};
        g_variant_unref(attributes);
        g_variant_unref(reply);
        if (answer.found && answer.text.size() > atspi_reader::addressLimit)
            answer = {false, "the address is longer than " + std::to_string(atspi_reader::addressLimit) + " bytes"};
        return answer;
    }

    GDBusConnection* bus_;
    std::string browser_;
    std::map<std::string, bool> isBrowserByBusName_;
    std::optional<Reference> activeFrame_;
};

// The accessibility bus as libatspi finds it: the variable, else the session's launcher.
GDBusConnection* accessibilityBus() {
    std::string address;
    if (const char* variable = std::getenv("AT_SPI_BUS_ADDRESS"); variable && *variable) {
        address = variable;
    } else {
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session) return nullptr;
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                      nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
                                                      nullptr);
        if (reply) {
            const char* text = nullptr;
            g_variant_get(reply, "(&s)", &text);
            address = text ? text : "";
            g_variant_unref(reply);
        }
        g_object_unref(session);
    }
    if (address.empty()) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address.c_str(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

struct Reader {
    GDBusConnection* bus;
    FrontPageReader pages;
    GMainLoop* loop = nullptr;
    gint64 lastCheck = 0;
};

void send(int fd, const Answer& answer) {
    std::string message(1, answer.found ? atspi_reader::answerAddress : atspi_reader::answerReason);
    message += answer.text;
    std::size_t sent = 0;
    while (sent < message.size()) {
        ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the check was given up (its time-out)
        sent += static_cast<std::size_t>(n);
    }
}

gboolean onConnection(gint listener, GIOCondition, gpointer data) {
    auto* reader = static_cast<Reader*>(data);
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return G_SOURCE_CONTINUE;
    if (atspi_reader::peerIsSameUser(fd)) send(fd, reader->pages.read());
    ::close(fd);
    reader->lastCheck = g_get_monotonic_time();
    return G_SOURCE_CONTINUE;
}

// Wakes when the last check may be `idleSeconds` old, not at every second: a reader kept
// for a browser in front should cost its checks and little else.
gboolean onIdleDeadline(gpointer data) {
    auto* reader = static_cast<Reader*>(data);
    gint64 left = reader->lastCheck + static_cast<gint64>(idleSeconds) * G_USEC_PER_SEC - g_get_monotonic_time();
    if (left <= 0) {
        g_main_loop_quit(reader->loop);
        return G_SOURCE_REMOVE;
    }
    g_timeout_add(static_cast<guint>(left / 1000 + 1), onIdleDeadline, reader);
    return G_SOURCE_REMOVE;
}

void onBusClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    g_main_loop_quit(static_cast<Reader*>(data)->loop);
}

// Without a bus there is nothing to keep running for: the waiting checks get the reason.
void refuseAll(int listener, const char* reason) {
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ::close(fd))
        send(fd, {false, reason});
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

    GDBusConnection* bus = accessibilityBus();
    if (!bus) {
        refuseAll(listener, "no accessibility bus");
        return 1;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);

    Reader reader{bus, FrontPageReader(bus, argv[3])};
    reader.loop = g_main_loop_new(nullptr, FALSE);
    reader.lastCheck = g_get_monotonic_time();
    g_unix_fd_add(listener, G_IO_IN, onConnection, &reader);
    g_timeout_add_seconds(idleSeconds, onIdleDeadline, &reader);
    g_signal_connect(bus, "closed", G_CALLBACK(onBusClosed), &reader);
    if (!g_dbus_connection_is_closed(bus)) g_main_loop_run(reader.loop);
    // Give up the name before anything else: a check arriving now starts a new reader.
    ::close(listener);
    g_main_loop_unref(reader.loop);
    g_object_unref(bus);
    return 0;
}
