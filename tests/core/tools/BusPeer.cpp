// Another program of the session, as the whole-program checks need one:
//   launcher ADDRESS       owns org.a11y.Bus on the session bus and hands out ADDRESS, with a
//                          screen reader said to be on (so a toolkit's bridge connects to it)
//   mute-launcher          owns org.a11y.Bus and takes every call without answering it (a
//                          hung launcher)
//   flood SERVICE COUNT [CALL]
//                          calls Activate (or CALL: SecondaryActivate, ContextMenu, Scroll,
//                          Get, GetAll) on SERVICE's status-notifier item COUNT times without
//                          waiting between calls, then waits for every answer; prints the time
//   read SERVICE SECONDS   reads the item's Id every 20 ms for SECONDS; prints the slowest
//                          answer in ms, or "unanswered" when one did not come within 2 s
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {

// Object exported at /org/a11y/bus whose slots become methods of the interface named in its class
// info; GetAddress answers with the address taken from the command line.
class Launcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    explicit Launcher(QString address) : address_(std::move(address)) {}
public slots:
    QString GetAddress() { return address_; }

private:
    QString address_;
};

// Adaptor on the Launcher object that exports two boolean properties, both read from isEnabled and
// so always true.
class Status : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ isEnabled)
public:
    explicit Status(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool isEnabled() const { return true; }
};

// Returning true from handleMessage marks every incoming call as handled without sending a reply
// or an error, so callers wait until their own timeout; introspection returns nothing.
class MuteLauncher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

QDBusMessage itemCall(const QString& service, const QString& interface, const QString& member) {
    return QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"), interface, member);
}

int launcher(const QString& address) {
    auto bus = QDBusConnection::sessionBus();
    // The object and its adaptor are never deleted; they stay registered until the process ends.
    auto* object = new Launcher(address);
    new Status(object);
    if (!bus.registerObject(QStringLiteral("/org/a11y/bus"), object,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.a11y.Bus"))) {
        std::fprintf(stderr, "cannot own org.a11y.Bus\n");
        return 1;
    }
    // The flushed ready line tells the starting program that the name is now owned; without the
    // flush the line could stay in stdout's buffer when stdout is a pipe.
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int muteLauncher() {
    auto bus = QDBusConnection::sessionBus();
    // Static, so the object outlives the registration for as long as the event loop runs.
    static MuteLauncher object;
    if (!bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &object) ||
        !bus.registerService(QStringLiteral("org.a11y.Bus"))) {
        std::fprintf(stderr, "cannot own org.a11y.Bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Builds one call per member name. Get and GetAll go to the properties interface and name the item
// interface, and Get also asks for IconPixmap. Scroll sends 120 and the orientation. Every other
// name, known or not, goes to the item interface with the two numbers 640 and 300.
QDBusMessage floodCall(const QString& service, const QString& member) {
    const QString item = QStringLiteral("org.kde.StatusNotifierItem");
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    if (member == QLatin1String("Get")) {
        QDBusMessage call = itemCall(service, properties, member);
        call << item << QStringLiteral("IconPixmap");
        return call;
    }
    if (member == QLatin1String("GetAll")) {
        QDBusMessage call = itemCall(service, properties, member);
        call << item;
        return call;
    }
    QDBusMessage call = itemCall(service, item, member);
    if (member == QLatin1String("Scroll")) call << 120 << QStringLiteral("vertical");
    else call << 640 << 300;
    return call;
}

int flood(const QString& service, int count, const QString& member) {
    auto bus = QDBusConnection::sessionBus();
    QElapsedTimer timer;
    timer.start();
    int left = count, errors = 0;
    for (int i = 0; i < count; ++i) {
        QDBusMessage call = floodCall(service, member);
        // Every call is sent before the event loop starts; the 120 s timeout lets a slow answer
        // count as an answer rather than as an error.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000));
        // The lambda captures left and errors by reference, which holds because exec below returns
        // before this function does; the last answer quits the loop.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&](QDBusPendingCallWatcher* done) {
            if (done->isError()) ++errors;
            done->deleteLater();
            if (--left == 0) QCoreApplication::quit();
        });
    }
    QCoreApplication::exec();
    // The time covers sending and every answer, and any error makes the exit status 1.
    std::printf("%d calls answered in %lld ms, %d errors\n", count, static_cast<long long>(timer.elapsed()), errors);
    return errors == 0 ? 0 : 1;
}

int read(const QString& service, int seconds) {
    auto bus = QDBusConnection::sessionBus();
    QElapsedTimer run;
    run.start();
    qint64 slowest = 0;
    int reads = 0;
    // Each pass makes one blocking read and then sleeps 20 ms, so the reads come a little more
    // than 20 ms apart.
    while (run.elapsed() < seconds * 1000) {
        QDBusMessage get = itemCall(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
        QElapsedTimer one;
        one.start();
        QDBusMessage answer = bus.call(get, QDBus::Block, 2000);
        // An error reply, or no reply within 2 s, ends the run with status 1.
        if (answer.type() != QDBusMessage::ReplyMessage) {
            std::printf("unanswered after %d reads: %s\n", reads, qPrintable(answer.errorMessage()));
            return 1;
        }
        if (one.elapsed() > 50)
            std::fprintf(stderr, "read at %lld ms took %lld ms\n", static_cast<long long>(run.elapsed()), static_cast<long long>(one.elapsed()));
        slowest = std::max(slowest, one.elapsed());
        ++reads;
        QThread::msleep(20);
    }
    // Only the slowest time goes to stdout, as a bare number for the caller to read; the details
    // go to stderr.
    std::printf("%lld\n", static_cast<long long>(slowest));
    std::fprintf(stderr, "%d reads, slowest %lld ms\n", reads, static_cast<long long>(slowest));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The argument list counts the program itself, so value(1) is the mode, and an empty string
    // when none is given.
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("launcher") && arguments.size() == 3) return launcher(arguments[2]);
    if (mode == QLatin1String("mute-launcher") && arguments.size() == 2) return muteLauncher();
    if (mode == QLatin1String("flood") && (arguments.size() == 4 || arguments.size() == 5))
        return flood(arguments[2], arguments[3].toInt(), arguments.value(4, QStringLiteral("Activate")));
    if (mode == QLatin1String("read") && arguments.size() == 4) return read(arguments[2], arguments[3].toInt());
    // Any other mode or argument count prints the usage and exits with 2.
    std::fprintf(stderr, "usage: %s launcher ADDRESS | mute-launcher | flood SERVICE COUNT [CALL] | read SERVICE SECONDS\n", argv[0]);
    return 2;
}

#include "BusPeer.moc"
