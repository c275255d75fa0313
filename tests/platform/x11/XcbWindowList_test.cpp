/*
 * Drives XcbWindowList against a private virtual X server started for each test, with a window
 * manager started only by the tests that call for one. The fixture keeps its own xcb connection,
 * through which it makes windows owned by this process, reads root properties, and sends client
 * messages that ask the manager to restack, minimise or switch desktops. Each test then polls the
 * list until it reflects the change. The tests cover order from front to back, owner executable
 * names, hidden and off-desktop windows, an absent server, answers given without a request while
 * nothing changed, and closing the connection when idle.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <unistd.h>

#include "support/TestSupport.h"
#include "platform/procfs/ProcessExecutable.h"
#include "platform/x11/PrivateXServer.h"
#include "platform/x11/XcbWindowList.h"

using x11::WindowInfo;
using x11::XcbWindowList;

namespace {

// A private X server, with a window manager on request, and a connection of our own that
// makes windows owned by this test process.
class XServer : public ::testing::Test {
protected:
    void SetUp() override {
        // server receives the X server process, and the display name comes back; an empty name
        // means it did not start, and the assertion stops the test before any connect.
        display = testsupport::startXvfb(server, "800x600x24");
        ASSERT_FALSE(display.empty());
        // The server may not accept connections yet, so connecting is retried; xcb_connect returns
        // a connection object even on error, so each failed one is disconnected before the next
        // attempt.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            if (connection) xcb_disconnect(connection);
            connection = xcb_connect(display.c_str(), nullptr);
            return !xcb_connection_has_error(connection);
        }, 10000));
        // Root of the first screen: windows are made as its children and the manager's lists are
        // read from its properties.
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    void TearDown() override {
        if (connection) xcb_disconnect(connection);
        // The manager is stopped before the server it is a client of, and the fixture's connection
        // goes before both.
        for (QProcess* p : {&windowManager, &server}) testsupport::stopProcess(*p);
    }

    void startWindowManager() {
        // DISPLAY points the manager at the private server and no other.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        windowManager.setProcessEnvironment(env);
        testsupport::endsWithTheTest(windowManager);
        windowManager.start("openbox", {});
        ASSERT_TRUE(windowManager.waitForStarted());
        // A window mapped while the manager still starts up is never managed: wait until
        // a probe window shows up in its list.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Each attempt maps a probe window without _NET_WM_PID and gives it 200 ms to become
            // the stacking list's first entry. It is then destroyed, and the attempt waits for the
            // list to empty, so the test starts with no managed windows. A probe that was not
            // managed in time is destroyed too, and the loop tries again.
            xcb_window_t probe = makeWindow(std::nullopt);
            bool managed = testsupport::waitUntil([&] { return property(root, "_NET_CLIENT_LIST_STACKING") == probe; }, 200);
            xcb_destroy_window(connection, probe);
            xcb_flush(connection);
            return managed && testsupport::waitUntil([&] { return property(root, "_NET_CLIENT_LIST_STACKING") == 0; }, 2000);
        }, 10000));
    }

    xcb_atom_t atom(const char* name) {
        // only_if_exists is 0, so the atom is created if the server lacks it; the call blocks for
        // the reply and frees it once the atom is read.
        auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    }
    uint32_t property(xcb_window_t w, const char* name) {
        // long_length 1 reads one 32-bit unit of any type, so a list property gives only its first
        // entry; a missing property, failed request or value under 4 bytes gives 0, which is how
        // an empty client list reads.
        auto* reply = xcb_get_property_reply(connection, xcb_get_property(connection, 0, w, atom(name), XCB_ATOM_ANY, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_property_value_length(reply) >= 4) value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // pid: the _NET_WM_PID to set, none for a window without one.
    xcb_window_t makeWindow(std::optional<uint32_t> pid, bool map = true) {
        xcb_window_t w = xcb_generate_id(connection);
        // A 100×100 input-output window at (10,10), with the parent's depth and visual and no
        // attributes.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, w, root, 10, 10, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (pid)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &*pid);
        // A window never mapped stays out of the manager's client list, as the five-window count
        // below relies on.
        if (map) xcb_map_window(connection, w);
        // Flushed so the requests reach the server before the caller polls the list, which reads
        // over a connection of its own.
        xcb_flush(connection);
        return w;
    }
    // A request to the window manager, which changes the frame and updates its list.
    void askManager(xcb_window_t w, const char* type, std::initializer_list<uint32_t> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom(type);
        // data may hold at most five words, the size of data32; the words it leaves unused stay
        // zero from the value-initialised event.
        std::copy(data.begin(), data.end(), event.data.data32);
        // Sent to the root with the substructure masks, where a window manager listens for such
        // requests, following the EWMH form for root client messages.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }
    // Source indication 2 (a pager), sibling 0 (none), then the mode: ABOVE puts w at the top of
    // the stack, BELOW at the bottom.
    void restack(xcb_window_t w, uint32_t mode) { askManager(w, "_NET_RESTACK_WINDOW", {2, 0, mode}); }
    void minimise(xcb_window_t w) { askManager(w, "WM_CHANGE_STATE", {3}); }  // IconicState
    // The root is the message's window, and the desktop index is its first word.
    void switchDesktop(uint32_t desktop) { askManager(root, "_NET_CURRENT_DESKTOP", {desktop}); }
    // Clients connected to the server, as its resource extension counts them.
    int serverClients() {
        // Counts every client of the server, the fixture and the manager included, so tests
        // compare differences; -1 when no reply comes.
        auto* reply = xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr);
        int n = reply ? static_cast<int>(reply->num_clients) : -1;
        std::free(reply);
        return n;
    }

    // _NET_WM_PID is a 32-bit CARDINAL, so the pid is narrowed to fit.
    static uint32_t selfPid() { return static_cast<uint32_t>(::getpid()); }

    std::string display;
    QProcess server, windowManager;
    // Separate from the connection XcbWindowList opens, so windows made here belong to a client
    // other than the list's.
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// An absent list counts as 0, so a poll waiting for 0 also passes when no list could be had.
std::size_t countOf(const std::optional<std::vector<WindowInfo>>& list) { return list ? list->size() : 0; }

}  // namespace

TEST_F(XServer, WithoutAWindowManagerNoWindowIsListed) {
    makeWindow(selfPid());
    // With no manager, nothing sets _NET_CLIENT_LIST_STACKING, and the list is expected to be
    // present but empty, unlike the nullopt of an unreachable server.
    XcbWindowList list(display);
    auto windows = list.onScreenWindows();
    ASSERT_TRUE(windows);
    EXPECT_TRUE(windows->empty());
}

TEST_F(XServer, ListsShownClientsFrontToBackWithTheirExecutableNames) {
    startWindowManager();
    XcbWindowList list(display);
    // The test binary's name from procfs, which windows of this process are expected to carry as
    // ownerName.
    std::string self = procfs::executableNameOfProcess(selfPid()).value();
    EXPECT_EQ(self, "tests_platform");

    makeWindow(selfPid());
    makeWindow(selfPid(), /*map=*/false);
    // A window of another client, a program of its own.
    QProcess other;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    other.setProcessEnvironment(env);
    testsupport::endsWithTheTest(other);
    other.start(QStringLiteral(ORVELIN_BINARY_DIR "/tests/orvelin_x11_window"), {"other", "Other"});
    QByteArray line;
    // The helper prints its window id on a line; output is gathered until a newline arrives, then
    // parsed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        line += other.readAllStandardOutput();
        return line.contains('\n');
    }, 10000));
    auto foreign = static_cast<xcb_window_t>(line.trimmed().toUInt());
    // Made by this process but claiming the server's process: the server's record of the
    // client, this process, names it.
    makeWindow(static_cast<uint32_t>(server.processId()));
    // No _NET_WM_PID: the X server's own record of its client (this process) names it.
    makeWindow(std::nullopt);
    xcb_window_t toHide = makeWindow(selfPid());
    // Five: the helper's window and four mapped windows of this process, the unmapped one left
    // out. On failure it prints the count and the first stacking entry.
    ASSERT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 5; }, 5000))
        << countOf(list.onScreenWindows()) << " " << property(root, "_NET_CLIENT_LIST_STACKING");

    // Each call fetches a fresh list; front is the topmost window, back the bottommost.
    auto front = [&] { return list.onScreenWindows()->front().ownerName; };
    auto back = [&] { return list.onScreenWindows()->back().ownerName; };
    // Raising the helper's window puts its name first and this process's last; lowering it swaps
    // them.
    restack(foreign, XCB_STACK_MODE_ABOVE);
    EXPECT_TRUE(testsupport::waitUntil([&] { return front() == "orvelin_x11_window" && back() == self; }, 5000));
    restack(foreign, XCB_STACK_MODE_BELOW);
    EXPECT_TRUE(testsupport::waitUntil([&] { return front() == self && back() == "orvelin_x11_window"; }, 5000));

    auto shown = list.onScreenWindows();
    // Counts the listed windows whose owner is this process: four of the five.
    int named = 0;
    for (const auto& w : *shown) {
        EXPECT_EQ(w.storeType, 1);
        named += w.ownerName == self;
    }
    EXPECT_EQ(named, 4);  // the windows without or with a foreign _NET_WM_PID included

    minimise(toHide);
    // An iconified window leaves the on-screen list: four remain.
    EXPECT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 4; }, 5000));
    other.closeWriteChannel();
    // The helper gets up to 5 s to finish before the test returns.
    other.waitForFinished(5000);
}

TEST_F(XServer, NoListWithoutAServerAndAgainOnceItIsBack) {
    // No server answers on this display, so the list is absent rather than empty.
    XcbWindowList missing(":199999");
    EXPECT_EQ(missing.onScreenWindows(), std::nullopt);

    XcbWindowList list(display);
    ASSERT_TRUE(list.onScreenWindows());
    server.terminate();
    server.waitForFinished();
    // Once the server it read from has exited, a later call gives nullopt, not a stale list.
    EXPECT_EQ(list.onScreenWindows(), std::nullopt);
}

TEST_F(XServer, ChangesThatLeaveTheClientListAsItIsAreSeen) {
    startWindowManager();
    XcbWindowList list(display);
    xcb_window_t w = makeWindow(selfPid());
    ASSERT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 1; }, 5000));

    // Another desktop: the manager unmaps the window's frame, not the window.
    switchDesktop(1);
    // The client list still names the window, since only its frame is unmapped, yet the on-screen
    // list drops it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 0; }, 5000));
    switchDesktop(0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 1; }, 5000));

    // The state written by hand, with the window left mapped.
    xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    // This client replaces _NET_WM_STATE with the single atom _NET_WM_STATE_HIDDEN; the manager is
    // not asked.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &hidden);
    xcb_flush(connection);
    EXPECT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 0; }, 5000));
    // Deleting the state shows the window again.
    xcb_delete_property(connection, w, atom("_NET_WM_STATE"));
    xcb_flush(connection);
    EXPECT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 1; }, 5000));
}

TEST_F(XServer, AListNothingHasChangedIsGivenWithoutAskingTheServer) {
    startWindowManager();
    XcbWindowList list(display);
    xcb_window_t w = makeWindow(selfPid());
    ASSERT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 1; }, 5000));
    // What windows change all the time: their title, their place.
    const char title[] = "a new title";
    // A new title and a move change a property and the geometry but not which windows are shown;
    // after 300 ms for events to arrive, the count must still be one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    uint32_t place[] = {40, 40};
    xcb_configure_window(connection, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);
    QThread::msleep(300);
    ASSERT_EQ(countOf(list.onScreenWindows()), 1u);

    // While the server is grabbed it answers no other client: a list that asked would wait.
    xcb_grab_server(connection);
    // This round trip makes sure the grab holds at the server before the list is asked for on
    // another thread.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    auto answer = std::async(std::launch::async, [&] { return list.onScreenWindows(); });
    // A call that sent a request would block until the ungrab, so an answer within 2 s shows that
    // none was sent.
    bool answered = answer.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    // Ungrabbed before the expectations, so a blocked call can finish; otherwise answer.get() and
    // the future's destructor would wait forever.
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    EXPECT_TRUE(answered);
    EXPECT_EQ(countOf(answer.get()), 1u);
}

TEST_F(XServer, TheConnectionIsClosedOnceNoListIsAskedFor) {
    startWindowManager();
    makeWindow(selfPid());
    // Counted before the list exists, so its connection shows as exactly one more.
    const int others = serverClients();
    XcbWindowList list(display, std::chrono::milliseconds(300));
    ASSERT_TRUE(testsupport::waitUntil([&] { return countOf(list.onScreenWindows()) == 1; }, 5000));
    EXPECT_EQ(serverClients(), others + 1);
    // Asked for more often than the idle time: kept.
    for (int i = 0; i < 5; ++i) {
        QThread::msleep(100);
        list.onScreenWindows();
    }
    EXPECT_EQ(serverClients(), others + 1);
    // Once calls stop, the connection is expected to close within 3 s.
    EXPECT_TRUE(testsupport::waitUntil([&] { return serverClients() == others; }, 3000));
    // A later call connects again and still finds the window.
    EXPECT_EQ(countOf(list.onScreenWindows()), 1u);
    EXPECT_EQ(serverClients(), others + 1);
}
