/*
 * Tests dbuswire, a D-Bus wire codec and socket connection, against libdbus and a real daemon.
 * libdbus builds reference replies and errors, which dbuswire parses and reads through BodyReader.
 * In the other direction, libdbus demarshals the calls dbuswire writes. Every truncated or
 * corrupted input must be refused without reading past the buffer. Address parsing is covered,
 * along with a Connection talking to a private daemon and to a socketpair peer that answers in
 * pieces, late or never.
 */
#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <chrono>
#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/dbus/DBusWire.h"
#include "platform/dbus/PrivateBus.h"

using namespace std::chrono_literals;
using dbuswire::BodyReader;
using dbuswire::Connection;
using dbuswire::Message;

namespace {

// libdbus's own bytes for a message, the reference the wire format is checked against.
std::string bytesOf(DBusMessage* message) {
    // libdbus allocates the marshalled buffer. It is copied into a string, freed, and the message
    // is unreferenced, so bytesOf consumes the message it is given.
    char* data = nullptr;
    int length = 0;
    dbus_message_marshal(message, &data, &length);
    std::string bytes(data, static_cast<std::size_t>(length));
    dbus_free(data);
    dbus_message_unref(message);
    return bytes;
}

// A reply to call `serial`, its body filled by `fill`.
template <class Fill>
std::string replyBytes(dbus_uint32_t serial, Fill fill) {
    DBusMessage* reply = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    // The reply serial ties this reply to the call with serial `serial`, which is what the reader
    // matches on.
    dbus_message_set_reply_serial(reply, serial);
    dbus_message_set_serial(reply, 77);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    fill(&iter);
    return bytesOf(reply);
}

// For string types, append_basic takes the address of the char pointer, not the pointer itself.
void appendString(DBusMessageIter* iter, const char* text) { dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text); }

// a(ua(so)): relation 2 with one target, then relation 13 with two.
std::string relationsReply(dbus_uint32_t serial) {
    // Every container opened here is closed on its parent in reverse order. Otherwise the body is
    // not complete when it is marshalled.
    return replyBytes(serial, [](DBusMessageIter* iter) {
        DBusMessageIter relations;
        dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(ua(so))", &relations);
        auto relation = [&](dbus_uint32_t type, std::vector<std::pair<const char*, const char*>> targets) {
            DBusMessageIter entry, list;
            dbus_message_iter_open_container(&relations, DBUS_TYPE_STRUCT, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_UINT32, &type);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "(so)", &list);
            for (auto [name, path] : targets) {
                DBusMessageIter target;
                dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &target);
                appendString(&target, name);
                dbus_message_iter_append_basic(&target, DBUS_TYPE_OBJECT_PATH, &path);
                dbus_message_iter_close_container(&list, &target);
            }
            dbus_message_iter_close_container(&entry, &list);
            dbus_message_iter_close_container(&relations, &entry);
        };
        relation(2, {{":1.5", "/a"}});
        relation(13, {{":1.7", "/org/a11y/atspi/accessible/12"}, {":1.7", "/x"}});
        dbus_message_iter_close_container(iter, &relations);
    });
}

// Reads what relationsReply wrote; false when the reader failed on the way.
bool readRelations(BodyReader& reader, std::vector<std::string>* seen) {
    // array(8) yields the end of the array, which more() checks against and seek() moves to.
    // Structs start on 8-byte boundaries, so each element is aligned before it is read.
    std::size_t relations = reader.array(8);
    while (reader.more(relations)) {
        reader.align(8);
        std::string type = std::to_string(reader.u32());
        std::size_t targets = reader.array(8);
        while (reader.more(targets)) {
            reader.align(8);
            std::string name(reader.string());
            std::string path(reader.string());
            seen->push_back(type + " " + name + " " + path);
        }
        // Jumping to the inner array's end keeps the outer loop in step, even when the inner loop
        // stopped early.
        reader.seek(targets);
    }
    // ok() is false if any read on the way failed. Tracing relationsReply gives "2 :1.5 /a", "13
    // :1.7 /org/a11y/atspi/accessible/12" and "13 :1.7 /x".
    return reader.ok();
}

}  // namespace

TEST(DBusWire, CallsAreReadByLibdbusAsTheyWereMeant) {
    struct Case {
        const char* argument;
        const char* signature;
    };
    // Three cases: no argument, which gives an empty signature; a unique name; and an empty
    // string, which is still a string argument with signature "s".
    for (Case c : {Case{nullptr, ""}, Case{":1.42", "s"}, Case{"", "s"}}) {
        std::string bytes = dbuswire::methodCall(9, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                                 "org.a11y.atspi.Accessible", "GetChildren", c.argument);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* call = dbus_message_demarshal(bytes.data(), static_cast<int>(bytes.size()), &error);
        ASSERT_NE(call, nullptr) << error.message;
        EXPECT_EQ(dbus_message_get_type(call), DBUS_MESSAGE_TYPE_METHOD_CALL);
        EXPECT_EQ(dbus_message_get_serial(call), 9u);
        EXPECT_STREQ(dbus_message_get_destination(call), "org.a11y.atspi.Registry");
        EXPECT_STREQ(dbus_message_get_path(call), "/org/a11y/atspi/accessible/root");
        EXPECT_STREQ(dbus_message_get_interface(call), "org.a11y.atspi.Accessible");
        EXPECT_STREQ(dbus_message_get_member(call), "GetChildren");
        // The call must ask the bus not to start a service for its destination.
        EXPECT_FALSE(dbus_message_get_auto_start(call));
        EXPECT_STREQ(dbus_message_get_signature(call), c.signature);
        const char* argument = nullptr;
        if (c.argument) {
            ASSERT_TRUE(dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID));
            EXPECT_STREQ(argument, c.argument);
        }
        dbus_message_unref(call);
        // For a complete message, messageLength must report exactly its size.
        EXPECT_EQ(dbuswire::messageLength(bytes), bytes.size());
    }
}

TEST(DBusWire, RepliesAndErrorsOfLibdbusAreRead) {
    std::string bytes = relationsReply(5);
    ASSERT_EQ(dbuswire::messageLength(bytes), bytes.size());
    std::optional<Message> reply = dbuswire::parseMessage(bytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, Message::methodReturn);
    EXPECT_EQ(reply->replySerial, 5u);
    EXPECT_EQ(reply->signature, "a(ua(so))");
    BodyReader reader(*reply);
    std::vector<std::string> seen;
    EXPECT_TRUE(readRelations(reader, &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"2 :1.5 /a", "13 :1.7 /org/a11y/atspi/accessible/12", "13 :1.7 /x"}));

    // An a{ss} reply. The URI holds a non-ASCII character, so strings must pass through as their
    // UTF-8 bytes.
    std::string attributes = replyBytes(6, [](DBusMessageIter* iter) {
        DBusMessageIter dict, entry;
        dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{ss}", &dict);
        for (auto [key, value] : {std::pair{"DocType", "html"}, std::pair{"URI", "https://example.org/ä?q=1"}}) {
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            appendString(&entry, key);
            appendString(&entry, value);
            dbus_message_iter_close_container(&dict, &entry);
        }
        dbus_message_iter_close_container(iter, &dict);
    });
    reply = dbuswire::parseMessage(attributes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->signature, "a{ss}");
    BodyReader dict(*reply);
    std::size_t end = dict.array(8);
    std::vector<std::string> pairs;
    while (dict.more(end)) {
        // Dict entries, like structs, start on 8-byte boundaries.
        dict.align(8);
        std::string key(dict.string());
        pairs.push_back(key + "=" + std::string(dict.string()));
    }
    EXPECT_TRUE(dict.ok());
    EXPECT_EQ(pairs, (std::vector<std::string>{"DocType=html", "URI=https://example.org/ä?q=1"}));

    DBusMessage* call = dbus_message_new_method_call(":1.1", "/p", "i.f", "M");
    dbus_message_set_serial(call, 8);
    // libdbus sets the error's reply serial from the call's serial 8, and puts the text in the
    // body as one string.
    DBusMessage* failure = dbus_message_new_error(call, "org.freedesktop.DBus.Error.UnknownObject", "no such object");
    dbus_message_set_serial(failure, 78);
    dbus_message_unref(call);
    // bytesOf releases the error message, just as it does for replies.
    reply = dbuswire::parseMessage(bytesOf(failure));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type, Message::error);
    EXPECT_EQ(reply->replySerial, 8u);
    EXPECT_EQ(reply->errorName, "org.freedesktop.DBus.Error.UnknownObject");
    BodyReader text(*reply);
    EXPECT_EQ(text.string(), "no such object");
}

// Every cut of a message is waited on, and every cut of a body fails the reader, without
// a read past what there is.
TEST(DBusWire, CutOrBrokenBytesAreRefused) {
    // Each proper prefix of a valid message, from empty up to one byte short, is tested.
    std::string bytes = relationsReply(5);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::optional<std::size_t> length = dbuswire::messageLength(std::string_view(bytes).substr(0, cut));
        ASSERT_TRUE(length) << cut;
        // A prefix never makes messageLength fail. It yields 0 when too little is there to know
        // the length, or a length beyond the cut, meaning more bytes are awaited.
        EXPECT_TRUE(*length == 0 || *length > cut) << cut;
        EXPECT_FALSE(dbuswire::parseMessage(std::string_view(bytes).substr(0, cut))) << cut;
    }
    std::string body = dbuswire::parseMessage(bytes)->body;
    // Every truncated body must make readRelations report failure rather than return partial data
    // as success.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        std::string piece = body.substr(0, cut);  // its own copy: a read past it is caught by the sanitizers
        BodyReader reader(piece, false);
        std::vector<std::string> seen;
        EXPECT_FALSE(readRelations(reader, &seen)) << cut;
    }
    std::string broken = bytes;
    broken[0] = 'x';  // no byte order
    EXPECT_FALSE(dbuswire::messageLength(broken));
    broken = bytes;
    // Header bytes 4 to 7 hold the body length, and setting all four to 0x7f makes it far too
    // large.
    broken[4] = broken[5] = broken[6] = broken[7] = '\x7f';  // a body past the limit
    EXPECT_FALSE(dbuswire::messageLength(broken));
    // A string whose length runs past the body.
    std::string longString("\xff\x00\x00\x00" "abc", 7);
    BodyReader reader(longString, false);
    // A failed string read gives an empty result and marks the reader failed.
    EXPECT_EQ(reader.string(), "");
    EXPECT_FALSE(reader.ok());
}

TEST(DBusWire, AddressesNameTheirUnixSockets) {
    // The current value is saved so it can be restored after the cases, which need a fixed runtime
    // directory.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::optional<std::string> saved = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    using A = dbuswire::SocketAddress;
    struct Case {
        const char* address;
        std::vector<A> sockets;
    };
    // The cases cover: percent-decoding; skipping non-unix transports; runtime=yes resolving to
    // XDG_RUNTIME_DIR plus "/bus"; tmpdir, which yields nothing; an empty address; and several
    // unix entries kept in order.
    for (const Case& c : std::vector<Case>{
             {"unix:path=/run/user/1000/at-spi/bus_0,guid=0123", {A{"/run/user/1000/at-spi/bus_0", false}}},
             {"unix:abstract=/tmp/dbus-Xy7,guid=0123", {A{"/tmp/dbus-Xy7", true}}},
             {"unix:path=/tmp/a%20b%2c", {A{"/tmp/a b,", false}}},
             {"tcp:host=localhost,port=4;unix:path=/p", {A{"/p", false}}},
             {"unix:runtime=yes", {A{"/run/user/1000/bus", false}}},
             {"unix:tmpdir=/tmp", {}},
             {"", {}},
             {"unix:path=/a;unix:abstract=b", {A{"/a", false}, A{"b", true}}},
         })
        EXPECT_EQ(dbuswire::socketAddresses(c.address), c.sockets) << c.address;
    // Restores or removes the variable so later tests see the environment they started with.
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

// On a bus daemon: authenticated, registered, a batch of calls in one write with their
// answers in any order, and an error for a name nobody has.
TEST(DBusWire, TalksToABusDaemon) {
    testsupport::PrivateBus bus;
    std::unique_ptr<Connection> connection = Connection::open(bus.address().toStdString(), 2000ms);
    ASSERT_TRUE(connection);
    // One deadline covers the flush and both replies, so the whole exchange must fit within two
    // seconds.
    auto deadline = dbuswire::Clock::now() + 2s;
    // queueCall only queues and returns the call's serial, which is later used to pick out its
    // reply.
    std::uint32_t id = connection->queueCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
    std::uint32_t owner = connection->queueCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetNameOwner", "org.example.Nobody");
    // flush writes both queued calls.
    ASSERT_TRUE(connection->flush(deadline));
    // The second call's reply is asked for first. Any answer to the first call read on the way
    // must be kept for the later reply(id).
    std::optional<Message> failure = connection->reply(owner, deadline);
    std::optional<Message> answer = connection->reply(id, deadline);
    ASSERT_TRUE(answer && failure);
    EXPECT_EQ(answer->type, Message::methodReturn);
    EXPECT_EQ(answer->signature, "s");
    // The bus answers GetId with a 32-character id string.
    EXPECT_EQ(BodyReader(*answer).string().size(), 32u);
    EXPECT_EQ(failure->type, Message::error);
    EXPECT_EQ(failure->errorName, "org.freedesktop.DBus.Error.NameHasNoOwner");

    // Opening a socket path that does not exist must fail within its timeout.
    EXPECT_FALSE(Connection::open("unix:path=/nonexistent/orvelin-bus", 500ms));
}

// A reply that comes in pieces is put together; one that never comes ends at the
// deadline; a peer that leaves ends the wait at once.
TEST(DBusWire, RepliesInPiecesLateOrNever) {
    int pair[2];
    // pair[0] is non-blocking and becomes the connection's socket, while the test writes the
    // peer's side on pair[1].
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    Connection connection(pair[0]);
    std::uint32_t first = connection.queueCall(":1.1", "/p", "i.f", "M");
    std::uint32_t second = connection.queueCall(":1.1", "/p", "i.f", "M");
    ASSERT_TRUE(connection.flush(dbuswire::Clock::now() + 1s));
    std::string bytes = relationsReply(first);
    std::thread peer([&] {
        // The reply goes one byte at a time with a 20 ms pause halfway, so the connection must put
        // it together from many reads. The retry loop waits while the non-blocking socket's buffer
        // is full.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            while (::send(pair[1], &bytes[i], 1, MSG_NOSIGNAL) != 1) std::this_thread::sleep_for(1ms);
            if (i == bytes.size() / 2) std::this_thread::sleep_for(20ms);
        }
    });
    Connection::Outcome outcome;
    std::optional<Message> reply = connection.reply(first, dbuswire::Clock::now() + 5s, &outcome);
    peer.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(outcome, Connection::Outcome::answered);
    EXPECT_EQ(reply->signature, "a(ua(so))");

    auto start = dbuswire::Clock::now();
    // Nothing answers `second`. The wait must last until its deadline, return nothing with
    // timedOut, and leave the connection up.
    EXPECT_FALSE(connection.reply(second, start + 100ms, &outcome));
    EXPECT_EQ(outcome, Connection::Outcome::timedOut);
    EXPECT_GE(dbuswire::Clock::now() - start, 100ms);
    EXPECT_TRUE(connection.isConnected());

    // Its late answer is dropped; the peer leaves while a third call waits.
    std::string late = relationsReply(second);
    // A reply to `second` arrives after its wait has ended. While waiting for `third`, the
    // connection has to pass over it.
    ASSERT_EQ(::send(pair[1], late.data(), late.size(), MSG_NOSIGNAL), static_cast<ssize_t>(late.size()));
    std::uint32_t third = connection.queueCall(":1.1", "/p", "i.f", "M");
    ASSERT_TRUE(connection.flush(dbuswire::Clock::now() + 1s));
    std::thread leaving([&] {
        std::this_thread::sleep_for(50ms);
        ::close(pair[1]);
    });
    start = dbuswire::Clock::now();
    // Closing the peer after 50 ms must end the wait with `lost`, well before the 5-second
    // deadline.
    EXPECT_FALSE(connection.reply(third, start + 5s, &outcome));
    leaving.join();
    EXPECT_EQ(outcome, Connection::Outcome::lost);
    EXPECT_LT(dbuswire::Clock::now() - start, 2s);
    EXPECT_FALSE(connection.isConnected());
    // Once the peer is gone, nothing more can be flushed.
    EXPECT_FALSE(connection.flush(dbuswire::Clock::now() + 1s));
}
