#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

#include "support/TestSupport.h"

namespace testsupport {

// A bus daemon of the test's own.
class PrivateBus {
public:
    PrivateBus() {
        endsWithTheTest(daemon_);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        daemon_.waitForReadyRead(5000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        daemon_.waitForFinished(2000);
    }
    const QString& address() const { return address_; }
    // Connection names are process-wide: each bus gets names of its own.
    QDBusConnection connect(const QString& role) {
        static int serial = 0;
        names_.push_back(role + QString::number(++serial));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    QStringList names_;
    QProcess daemon_;
    QString address_;
};

}  // namespace testsupport
