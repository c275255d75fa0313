/*
 * Stands up a fake accessibility application on a private D-Bus bus for tests. The constructor
 * connects to the given address, takes the registry's well-known name and installs a filter, so
 * every method call reaches answer(); a background thread dispatches in 20 ms slices until the
 * destructor sets stop_. Tests describe the browser through set(), setExtraFrames(), setSilent()
 * and setForgedAddress(). answer() reads that state under mutex_, counts each call by member name,
 * and builds replies for the five methods it knows; any other method gets an unknown-method error.
 * calls() and otherConnections() let a test check afterwards what was asked and who else is on the
 * bus.
 */
#pragma once

#include <dbus/dbus.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A GetChildren call sent to the registry's well-known name gets exactly one child: this path on
// the fake's own unique name.
inline constexpr const char* accessibleRootPath = "/org/a11y/atspi/accessible/root";

// The application the fake answers for: this process, as a reader is told to find it.
inline const std::string fakeBrowser = "fake-browser";
// True only when the fixed application name and the current process id both match; the same name
// with any other pid gives false.
inline bool isThisProcess(const std::string& application, unsigned pid) {
    return application == fakeBrowser && pid == static_cast<unsigned>(::getpid());
}

// A browser on an accessibility bus of the test's own, as far as the page check asks it:
// the registry's list of applications, the application's frames, their states and
// "embeds" relations, and the documents' attributes. Answers on a thread of its own.
class FakeBrowser {
public:
    // GetChildren lists each frame by its path. GetState and GetRelationSet find a frame by
    // comparing the call's object path with path.
    struct Frame {
        std::string path;
        bool active = false;
        std::string document;  // the path of the document it embeds; none when empty
        // The bus name the relation gives for the document; the browser's own when none.
        std::optional<std::string> documentBus = std::nullopt;
    };
    using Documents = std::map<std::string, std::map<std::string, std::string>>;

    // A private connection is opened so the destructor may close it. If opening or registering
    // fails, the constructor returns without starting the thread and name_ stays empty; the
    // destructor copes with a null or unregistered bus_.
    explicit FakeBrowser(const QString& address) : address_(address.toStdString()) {
        bus_ = dbus_connection_open_private(address_.c_str(), nullptr);
        if (!bus_ || !dbus_bus_register(bus_, nullptr)) return;
        // Holding the registry's well-known name makes calls addressed to that name reach this
        // connection. With DO_NOT_QUEUE, the request does not wait in line behind an existing
        // owner.
        dbus_bus_request_name(bus_, "org.a11y.atspi.Registry", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
        name_ = dbus_bus_get_unique_name(bus_);
        // The filter sees every incoming message, with this as its user data. The destructor
        // therefore joins the dispatch thread before anything is torn down.
        dbus_connection_add_filter(bus_, &FakeBrowser::filter, this, nullptr);
        thread_ = std::thread([this] {
            // Each read_write_dispatch waits at most 20 ms, so stop_ is seen within about that
            // time; the loop also ends once the connection is lost.
            while (!stop_ && dbus_connection_read_write_dispatch(bus_, 20)) {}
        });
    }
    // Joining first ensures answer() can no longer run when both connections are closed and
    // released; forger_ exists only after setForgedAddress.
    ~FakeBrowser() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (DBusConnection* connection : {bus_, forger_}) {
            if (!connection) continue;
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }

    // Frames and documents are swapped together under the lock, so a concurrent answer sees either
    // the old pair or the new one.
    void set(std::vector<Frame> frames, Documents documents) {
        std::lock_guard lock(mutex_);
        frames_ = std::move(frames);
        documents_ = std::move(documents);
    }
    // While silent, calls are still counted but get no reply, so the caller runs into its own
    // timeout.
    void setSilent(bool silent) { silent_ = silent; }
    // Frames listed after the real ones, each with a path of its own.
    void setExtraFrames(std::size_t count) {
        // With count 2, the application's GetChildren lists the real frames, then /x/0 and /x/1.
        // Those paths match no Frame, so they read as inactive with an empty relation set.
        std::lock_guard lock(mutex_);
        extraFrames_ = count;
    }
    // Before each answer to GetAttributes, another connection on the bus answers the same
    // call first, with this address.
    void setForgedAddress(std::string address) {
        std::lock_guard lock(mutex_);
        // The second connection is opened once and reused for later addresses. If it fails to
        // register, forger_ stays null and GetAttributes answers with no forged reply.
        if (!forger_) {
            forger_ = dbus_connection_open_private(address_.c_str(), nullptr);
            if (forger_ && !dbus_bus_register(forger_, nullptr)) forger_ = nullptr;
        }
        forgedAddress_ = std::move(address);
    }
    // Empty when the constructor could not connect or register.
    const std::string& uniqueName() const { return name_; }
    int calls(const std::string& method) {
        std::lock_guard lock(mutex_);
        // Counts include calls made while silent and unknown methods, summed over all paths.
        // operator[] makes a name never called read as 0.
        return calls_[method];
    }
    // Connections on the bus besides this one.
    int otherConnections() {
        // Asks the daemon for every name on the bus and counts the unique names (those starting
        // with ':') other than this connection's own. Well-known names and the daemon's own name
        // are not counted; an open forger connection counts as one.
        DBusMessage* message = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                            "org.freedesktop.DBus", "ListNames");
        DBusPendingCall* pending = nullptr;
        // The dispatch thread does the reading on bus_, so this thread only polls for completion.
        // The 2000 ms timeout bounds the wait.
        dbus_connection_send_with_reply(bus_, message, &pending, 2000);
        dbus_message_unref(message);
        while (!dbus_pending_call_get_completed(pending)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        DBusMessage* reply = dbus_pending_call_steal_reply(pending);
        dbus_pending_call_unref(pending);
        int others = 0;
        DBusMessageIter iter, names;
        dbus_message_iter_init(reply, &iter);
        // The reply's single argument is an array of strings; recursing into it steps through the
        // names.
        dbus_message_iter_recurse(&iter, &names);
        for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
            const char* name = "";
            dbus_message_iter_get_basic(&names, &name);
            if (name[0] == ':' && name_ != name) ++others;
        }
        dbus_message_unref(reply);
        return others;
    }

private:
    static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* data) {
        // Only method calls are taken; signals and replies pass on. A call is marked handled even
        // when silent_ means it gets no reply.
        if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        static_cast<FakeBrowser*>(data)->answer(message);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    // Writes one (so) struct, a bus name then an object path, into an array the caller has already
    // opened. libdbus reads basic values through a pointer, hence the addresses of the c_str
    // pointers.
    static void appendReference(DBusMessageIter* array, const std::string& bus, const std::string& path) {
        DBusMessageIter structure;
        const char* b = bus.c_str();
        const char* p = path.c_str();
        dbus_message_iter_open_container(array, DBUS_TYPE_STRUCT, nullptr, &structure);
        dbus_message_iter_append_basic(&structure, DBUS_TYPE_STRING, &b);
        dbus_message_iter_append_basic(&structure, DBUS_TYPE_OBJECT_PATH, &p);
        dbus_message_iter_close_container(array, &structure);
    }

    void answer(DBusMessage* call) {
        // The lock is held while the whole reply is built and sent, so test setters wait until a
        // reply has gone out.
        std::lock_guard lock(mutex_);
        const std::string method = dbus_message_get_member(call);
        const std::string path = dbus_message_get_path(call);
        const char* destination = dbus_message_get_destination(call);
        ++calls_[method];
        if (silent_) return;
        DBusMessage* reply = dbus_message_new_method_return(call);
        DBusMessageIter iter, array;
        dbus_message_iter_init_append(reply, &iter);
        const Frame* frame = nullptr;
        // If two frames share a path, the later one wins. On any other path frame stays null,
        // which the branches below treat as inactive with no document.
        for (const Frame& f : frames_)
            if (f.path == path) frame = &f;
        if (method == "GetChildren") {
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(so)", &array);
            // The destination picks the level. A call addressed to the registry name gets the root
            // on this connection's unique name. A call to the unique name, or with no destination,
            // gets the frames, then the extra paths.
            if (destination && std::strcmp(destination, "org.a11y.atspi.Registry") == 0) {
                appendReference(&array, name_, accessibleRootPath);
            } else {
                for (const Frame& f : frames_) appendReference(&array, name_, f.path);
                for (std::size_t extra = 0; extra < extraFrames_; ++extra)
                    appendReference(&array, name_, "/x/" + std::to_string(extra));
            }
            dbus_message_iter_close_container(&iter, &array);
        } else if (method == "GetState") {
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "u", &array);
            // Two state words. The first is 2 (bit 1 set) only for a known active frame; every
            // other bit stays clear.
            dbus_uint32_t words[2] = {frame && frame->active ? 1u << 1 : 0u, 0u};
            for (dbus_uint32_t& word : words) dbus_message_iter_append_basic(&array, DBUS_TYPE_UINT32, &word);
            dbus_message_iter_close_container(&iter, &array);
        } else if (method == "GetRelationSet") {
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ua(so))", &array);
            // A frame with an empty document, or an unknown path, gets an empty relation set.
            if (frame && !frame->document.empty()) {
                DBusMessageIter relation, targets;
                // The single relation carries the type value 13 and one target: the document path
                // on documentBus, or on this connection's own name when documentBus is unset.
                dbus_uint32_t embeds = 13;
                dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &relation);
                dbus_message_iter_append_basic(&relation, DBUS_TYPE_UINT32, &embeds);
                dbus_message_iter_open_container(&relation, DBUS_TYPE_ARRAY, "(so)", &targets);
                appendReference(&targets, frame->documentBus.value_or(name_), frame->document);
                dbus_message_iter_close_container(&relation, &targets);
                dbus_message_iter_close_container(&array, &relation);
            }
            dbus_message_iter_close_container(&iter, &array);
        } else if (method == "GetAttributes") {
            // The forged reply is sent and given time to pass through the bus before the real one
            // is built, so the caller receives it first.
            if (forger_) forge(call);
            dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &array);
            // operator[] inserts an empty map for an unknown path, so such a call gets an empty
            // dictionary.
            for (const auto& [key, value] : documents_[path]) {
                DBusMessageIter entry;
                const char* k = key.c_str();
                const char* v = value.c_str();
                dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &k);
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &v);
                dbus_message_iter_close_container(&array, &entry);
            }
            dbus_message_iter_close_container(&iter, &array);
        } else if (method == "GetApplicationBusAddress") {
            // The same empty address string is returned whatever the path.
            const char* none = "";
            dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &none);
        } else {
            // Any other member is answered with an UnknownMethod error that carries the member's
            // name.
            dbus_message_unref(reply);
            reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, method.c_str());
        }
        dbus_connection_send(bus_, reply, nullptr);
        dbus_message_unref(reply);
    }

    // A reply to the call from a connection it never went to, sent and through the bus
    // before the real one.
    void forge(DBusMessage* call) {
        // The message is built by hand so it carries the call's serial as its reply serial and the
        // caller as its destination, though it leaves from forger_. It holds one dictionary entry,
        // URI mapped to forgedAddress_.
        DBusMessage* forged = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
        dbus_message_set_reply_serial(forged, dbus_message_get_serial(call));
        dbus_message_set_destination(forged, dbus_message_get_sender(call));
        dbus_message_set_no_reply(forged, TRUE);
        DBusMessageIter iter, array, entry;
        const char* key = "URI";
        const char* value = forgedAddress_.c_str();
        dbus_message_iter_init_append(forged, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &array);
        dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &value);
        dbus_message_iter_close_container(&array, &entry);
        dbus_message_iter_close_container(&iter, &array);
        dbus_connection_send(forger_, forged, nullptr);
        dbus_connection_flush(forger_);
        dbus_message_unref(forged);
        // This sleep runs on the dispatch thread with mutex_ held, so it delays only the real
        // reply and the setters.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::string address_;
    DBusConnection* bus_ = nullptr;
    DBusConnection* forger_ = nullptr;
    std::string forgedAddress_;
    std::size_t extraFrames_ = 0;
    // Set once before the dispatch thread starts, so it is read without the lock.
    std::string name_;
    // Guards frames_, documents_, extraFrames_, calls_, forger_ and forgedAddress_ between the
    // test thread and the dispatch thread.
    std::mutex mutex_;
    std::vector<Frame> frames_;
    Documents documents_;
    std::map<std::string, int> calls_;
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
