#pragma once

#include <memory>

#include "platform/combine/PassthroughSubject.h"
#include "platform/applications/DesktopEntryIndex.h"
#include "platform/x11/IWorkspace.h"

class QSocketNotifier;
struct xcb_connection_t;

// The front application on X11: follows _NET_ACTIVE_WINDOW of the root window (EWMH).
// The window's process (x11::windowProcessId: the X server's record of the client first)
// gives the executable; its desktop entry is found by StartupWMClass, the executable or
// WM_CLASS. A Flatpak or snap program goes by its application id and exported entry. Focus moving between windows of one process is no new activation. In a
// Wayland session, or without an X server, it is unsupported and reports nothing.
class X11Workspace : public IWorkspace {
public:
    X11Workspace();
    ~X11Workspace() override;

    combine::Publisher<ActivatedApplication> didActivateApplication() override {
        return subject_.eraseToAnyPublisher();
    }
    combine::Publisher<FrontWindowChange> didChangeFrontWindow() override {
        return frontWindowSubject_.eraseToAnyPublisher();
    }
    bool isSupported() const override { return connection_ != nullptr; }
    ActivatedApplication frontApplication() override;

    // One process-wide instance, shared by the usage observers (made on the main thread).
    static std::shared_ptr<IWorkspace> shared();

    static bool isWaylandSession();

private:
    struct Atoms;
    void readEvents();
    void activeWindowChanged();
    // The front window, its application and the key that tells its process; false when no
    // window is at the front.
    bool frontWindow(std::uint32_t& window, std::string& key, ActivatedApplication& application);
    // Reads /proc and the desktop entries: runs on the lookup thread only.
    static std::optional<RunningApplication> applicationOf(DesktopEntryIndex& entries, std::uint32_t pid,
                                                           const std::string& instance, const std::string& klass,
                                                           const std::string& iconTheme);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<QSocketNotifier> notifier_;
    combine::PassthroughSubject<ActivatedApplication> subject_;
    combine::PassthroughSubject<FrontWindowChange> frontWindowSubject_;
    std::optional<std::string> lastKey_;
    ActivatedApplication lastApplication_;  // the lookup of lastKey_'s application
    std::uint32_t lastWindow_ = 0;         // the front window, 0 while none is
    // Kept for the session and brought up to date at each switch, which then costs a
    // stat per application folder instead of reading every entry. Used on the lookup
    // thread only.
    std::shared_ptr<DesktopEntryIndex> entries_ = std::make_shared<DesktopEntryIndex>(std::vector<std::string>{});
};
