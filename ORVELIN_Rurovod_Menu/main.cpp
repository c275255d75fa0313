#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "ORVELIN_Rurovod_MenuApp.h"
#include "core/FileManager.h"
#include "core/FolderPaths.h"
#include "platform/allocator/FreedMemory.h"
#include "platform/files/InstanceLock.h"

namespace {

int signalPipe[2] = {-1, -1};
sem_t terminating;

// How long shut-down may take after a signal before the process ends without it: the main
// thread may be held by another program (a bus call, a lock) just when the session ends.
constexpr std::chrono::milliseconds kSignalEndBound{1500};

void onTerminate(int) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
    ::sem_post(&terminating);
}

// Needs nothing of the main thread: a signal ends the process within the bound, however
// the main thread's shut-down goes.
void endAfterSignal() {
    while (::sem_wait(&terminating) != 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(kSignalEndBound);
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread runs: what the file scan's threads free goes back to the system.
    allocator::returnFreedMemoryPromptly();
    // One copy per data folder (so per user and container): a second one, started by
    // autostart and a click alike, would show a second status item and record every
    // span twice. Where the lock cannot be taken at all the program runs, as before.
    // The data folder is made here first, so owner-only from the start like the others.
    const std::string dataFolder = FolderPaths::brandRoot();
    FileManager::openAppFolder(FileManager::AppFolder::brandRoot);
    if (instancelock::acquire(dataFolder + "/running.lock") == instancelock::Outcome::taken) {
        std::printf("ORVELIN_Rurovod_Menu is already running for this user: this copy ends.\n");
        return 0;
    }
    // Qt's Wayland platform cannot place a popup under a tray item: in a Wayland session
    // the status item and the popover stay on XWayland when it runs. The usage layers
    // speak to the compositor themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // The X11 backing store in shared memory makes every repaint of a region it has just
    // shown wait for the X server first (a round trip per frame of a fade or a chart's
    // glide); the popovers' repaints are small, and sent on the connection they cost less
    // and wake the program a third as often. Read once, as the display is opened: the
    // programs this one starts do not inherit the setting.
    const bool withoutSharedMemory = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (withoutSharedMemory) qputenv("QT_XCB_NO_MITSHM", "1");

    // SIGTERM, SIGINT and SIGHUP quit through the event loop, so shut-down runs as for
    // "quit". Caught from the very start: one that comes while the program is still
    // starting waits in the pipe and ends the run cleanly once the loop turns; in any case
    // the process is gone kSignalEndBound after it.
    const bool caught = ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0 && ::sem_init(&terminating, 0, 0) == 0;
    if (caught) {
        std::thread(endAfterSignal).detach();
        struct sigaction action {};
        action.sa_handler = onTerminate;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    }
    ORVELIN_Rurovod_MenuApp app(argc, argv);
    if (withoutSharedMemory) qunsetenv("QT_XCB_NO_MITSHM");
    if (caught) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    }

    int code = app.run();
    std::fflush(stdout);
    // The samplers live for the whole run on their own threads: end without unwinding
    // them.
    ::_exit(code);
}
