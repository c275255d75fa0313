#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "core/IMenuBar.h"

class StatusNotifierItem;

// Owns the status item and publishes every click on it. The item is the program's own
// status-notifier item while a watcher has it (the hosts of Plasma, LXQt, Xfce, swaybar),
// else a tray icon of the XEmbed tray; never both at once. A watcher that appears later
// takes the item over from the XEmbed tray, one that goes away hands it back.
class MenuBar : public QObject, public IMenuBar {
    Q_OBJECT
public:
    MenuBar();
    ~MenuBar() override;

    void setupStatusItem() override;
    combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() override { return didClickButtonItem_; }

    void onActionClickItem();

    // How long the XEmbed tray waits after a watcher went away: a panel that restarts
    // brings its watcher back within it.
    static constexpr int kFallbackDelayMilliseconds = 1500;

private:
    void hostChanged(bool registered);
    void showTrayIcon();
    void notifierActivated(QPoint position);

    bool installed_ = false;
    bool hostAnswered_ = false;
    std::unique_ptr<QSystemTrayIcon> statusItem_;  // the XEmbed tray's icon, while no watcher has the item
    std::unique_ptr<StatusNotifierItem> notifierItem_;
    combine::PassthroughSubject<StatusItemButton> didClickButtonItem_;
};
