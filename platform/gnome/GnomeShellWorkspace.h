#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/combine/PassthroughSubject.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// The front application under GNOME Shell on Wayland, which tells other programs nothing
// of its windows: the shell extension shipped in resources/gnome-shell signals each change
// of the focused window (its process and application id) on the session bus and answers
// which window has the focus now. Only messages from the connection that owns
// org.gnome.Shell are taken; the owner is followed as it changes. The window in front at
// start-up is asked for and reported as the first activation. While the extension is not
// enabled nothing is credited to any application, and extensionMissing() is emitted once
// per such stretch. Outside a GNOME Wayland session it is unsupported.
class GnomeShellWorkspace : public QObject, public IWorkspace {
    Q_OBJECT
public:
    static constexpr const char* kExtensionUuid = "rurovod-front-application@orvelin.com";

    explicit GnomeShellWorkspace(QDBusConnection session = QDBusConnection::sessionBus());
    ~GnomeShellWorkspace() override;

    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return supported_; }

    // The processes of the shown windows, asked of the extension and waited for at most a
    // second: never on the main thread. None when the extension does not answer.
    std::optional<std::vector<std::uint32_t>> shownWindowProcesses() const;

    static std::shared_ptr<GnomeShellWorkspace> shared();

signals:
    // The extension is not installed or not enabled: nothing is recorded for the
    // applications of this session until it is.
    void extensionMissing();

private slots:
    void focusChanged(const QDBusMessage& message);
    void extensionStateChanged(const QDBusMessage& message);
    void shellOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void askOwner();
    void askCurrent();
    void currentAnswered(QDBusPendingCallWatcher* watcher, const QString& askedOwner);
    bool fromShell(const QDBusMessage& message) const;
    void report(std::uint32_t pid, const QString& appId);
    void forget();
    void lost();

    QDBusConnection session_;
    bool supported_ = false;
    QString shellOwner_;  // the unique name that owns org.gnome.Shell, empty while none does
    QDBusServiceWatcher* watcher_ = nullptr;
    bool missing_ = false;
    combine::PassthroughSubject<ActivatedApplication> subject_;
    std::optional<std::uint32_t> lastPid_;
    // Kept for the session and brought up to date at each switch, which then costs a
    // stat per application folder instead of reading every entry. Lookup thread only.
    std::shared_ptr<DesktopEntryIndex> entries_ = std::make_shared<DesktopEntryIndex>(std::vector<std::string>{});
};
