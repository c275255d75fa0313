#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QTemporaryFile>
#include <memory>
#include <mutex>

#include "platform/combine/PassthroughSubject.h"
#include "platform/x11/IWindowList.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

class QDBusPendingCallWatcher;

// The front application under KWin on Wayland, which tells other programs nothing of its
// windows: a small script loaded into KWin over D-Bus (org.kde.kwin.Scripting) calls this
// object on the session bus at every activation (the window's process, class and desktop
// file name) and with the shown windows whenever they change. Only calls from KWin's own
// bus connection are taken. Focus moving between windows of one process is no new
// activation. The script is unloaded at quit; a later run replaces one left behind, so
// two runs in one session do not both record. Outside a Wayland session, or without KWin
// on the bus, it is unsupported.
class KWinScriptWorkspace : public QObject, public IWorkspace, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvelin.RurovodMenu.KWinWorkspace")
public:
    explicit KWinScriptWorkspace(QDBusConnection session = QDBusConnection::sessionBus());
    ~KWinScriptWorkspace() override;

    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return supported_; }

    // The shown windows KWin reported last; from any thread.
    std::vector<x11::WindowInfo> windows() const;

    static std::shared_ptr<KWinScriptWorkspace> shared();

signals:
    // KWin answered that it did not load the script: nothing will be reported.
    void scriptRefused();

public slots:
    Q_SCRIPTABLE void windowActivated(int pid, const QString& resourceClass, const QString& desktopFileName);
    Q_SCRIPTABLE void windowsChanged(const QString& list);

private:
    bool fromKWin() const;
    void scriptLoaded(QDBusPendingCallWatcher* watcher);
    void unloadScript();

    QDBusConnection session_;
    QString kwinOwner_;
    bool supported_ = false;
    QTemporaryFile script_;
    bool unloaded_ = false;
    combine::PassthroughSubject<ActivatedApplication> subject_;
    std::optional<int> lastPid_;
    // Kept for the session and brought up to date at each switch, which then costs a
    // stat per application folder instead of reading every entry. Lookup thread only.
    std::shared_ptr<DesktopEntryIndex> entries_ = std::make_shared<DesktopEntryIndex>(std::vector<std::string>{});
    mutable std::mutex mutex_;  // guards windows_: the browsers' polling queues read them
    std::vector<x11::WindowInfo> windows_;
};
