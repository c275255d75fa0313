#include "core/AccessibilityBridge.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QPointer>
#include <thread>

#include "core/DebugPrint.h"
#include "platform/atspi/AccessibilityBusVariable.h"

namespace AccessibilityBridge {

namespace {

// The root object Qt hands over as its event loop starts, kept until the bridge may start.
QPointer<QObject> heldRoot;
bool holding = false;

void holdRoot(QObject* root) { heldRoot = root; }

// An address that fails as it is read, without a socket.
const QString kNoBus = QStringLiteral("disabled:");

void startBridge() {
    if (!holding) return;
    holding = false;
    QAccessible::installRootObjectHandler(nullptr);
    QAccessible::setRootObject(heldRoot ? heldRoot.data() : QCoreApplication::instance());
}

}  // namespace

void deferUntilProbed(std::chrono::milliseconds bound, std::function<void(const atspi::AccessibilityBus&)> probed) {
    const QString name = QString::fromLatin1(kConnectionName);
    QDBusConnection::connectToBus(kNoBus, name);
    // With no address in the environment the bridge, whenever it is made, reads org.a11y.Bus's
    // status on the main thread and waits 25 s on a launcher that is hung. With one, it takes
    // the connection under its name and asks the launcher nothing: so until the launcher has
    // answered the probe, and for good when it did not, the environment holds one.
    const bool byLauncher = atspi::sessionBusVariable().empty();
    if (byLauncher) atspi::setToolkitBusVariable(kNoBus.toLatin1().constData());
    holding = true;
    QAccessible::installRootObjectHandler(&holdRoot);
    // The application outlives the probe: the program ends with _exit.
    QCoreApplication* application = QCoreApplication::instance();
    std::thread([bound, name, application, byLauncher, probed = std::move(probed)] {
        atspi::AccessibilityBus bus = atspi::probeAccessibilityBus(bound);
        if (bus.state == atspi::AccessibilityBus::State::answered) {
            // It has just answered: this waits for little, and never on the main thread.
            QDBusConnection::disconnectFromBus(name);
            QDBusConnection::connectToBus(QString::fromStdString(bus.address), name);
        } else if (bus.state == atspi::AccessibilityBus::State::silent) {
            debugPrint("Accessibility bus " + bus.address + " did not answer (" + bus.reason + "): no accessibility");
        }
        QMetaObject::invokeMethod(
            application,
            [bus, probed, byLauncher] {
                if (byLauncher && bus.state != atspi::AccessibilityBus::State::silent) atspi::setToolkitBusVariable(nullptr);
                startBridge();
                if (probed) probed(bus);
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace AccessibilityBridge
