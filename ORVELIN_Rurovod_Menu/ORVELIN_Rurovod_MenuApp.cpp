/*
 * Wraps the Qt application together with the delegate. The constructor names the application and
 * keeps it running with no window open. It also routes aboutToQuit to the quit hook. run defers
 * the accessibility bridge, then queues the launch hook so it runs once the event loop has
 * started.
 */
#include "ORVELIN_Rurovod_MenuApp.h"

#include <QTimer>
#include <clocale>

#include "core/AccessibilityBridge.h"

ORVELIN_Rurovod_MenuApp::ORVELIN_Rurovod_MenuApp(int& argc, char** argv)
    : application_(argc, argv), appDelegate_(std::make_unique<AppDelegate>()) {
    QApplication::setApplicationName(QStringLiteral("ORVELIN_Rurovod_Menu"));
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&application_, &QCoreApplication::aboutToQuit,
                     [this] { appDelegate_->applicationWillTerminate(); });
}

int ORVELIN_Rurovod_MenuApp::run() {
    // Before exec(), which would make Qt's accessibility bridge and connect it.
    AccessibilityBridge::deferUntilProbed();
    QTimer::singleShot(0, [this] { appDelegate_->applicationDidFinishLaunching(); });
    return application_.exec();
}
